// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/folder_notice.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

namespace lensorva {

namespace {

// The widest a notice's text gets: the status bar's own sections keep their room, and
// a long path is shortened in its middle (the whole text is the tool tip).
constexpr int kNoticeTextWidth = 420;

} // namespace

FolderNotice::FolderNotice(QStatusBar& statusBar, const QString& name, Opener openUrl, int hideAfterMs)
    : QWidget(&statusBar), FOpenUrl(std::move(openUrl))
{
    setObjectName(name + QStringLiteral("Notice"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FText = new QLabel(this);
    FText->setObjectName(name + QStringLiteral("NoticeText"));
    FText->setMaximumWidth(kNoticeTextWidth);
    FOpenFolder = new QToolButton(this);
    FOpenFolder->setObjectName(QStringLiteral("Open") + name + QStringLiteral("Folder"));
    FOpenFolder->setText(tr("Open Folder"));
    FOpenFolder->setAutoRaise(true);
    // No taller than the text: the status bar keeps its height.
    FOpenFolder->setMaximumHeight(FText->sizeHint().height());
    layout->addWidget(FText);
    layout->addWidget(FOpenFolder);
    statusBar.addPermanentWidget(this);
    hide();
    if (hideAfterMs > 0) {
        FHideTimer = new QTimer(this);
        FHideTimer->setSingleShot(true);
        FHideTimer->setInterval(hideAfterMs);
        connect(FHideTimer, &QTimer::timeout, this, &QWidget::hide);
    }
    connect(FOpenFolder, &QToolButton::clicked, this, [this] {
        const QUrl folder = QUrl::fromLocalFile(FFolder);
        if (FOpenUrl)
            FOpenUrl(folder);
        else
            QDesktopServices::openUrl(folder);
    });
}

void FolderNotice::Show(const QString& text, const QString& folder)
{
    FText->setText(FText->fontMetrics().elidedText(text, Qt::ElideMiddle, kNoticeTextWidth));
    FText->setToolTip(text);
    FFolder = folder;
    FOpenFolder->setVisible(!folder.isEmpty());
    show();
    if (FHideTimer)
        FHideTimer->start();
}

QString FolderNotice::Text() const
{
    return isHidden() ? QString() : FText->toolTip();
}

} // namespace lensorva
