// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

class QLabel;
class QStatusBar;
class QTimer;
class QToolButton;

namespace lensorva {

// A short notice at the right of the status bar after a file was written ("Saved ...",
// "Recorded ..."), with "Open Folder" for the file's folder. `name` names its widgets
// (<name>Notice, <name>NoticeText, Open<name>Folder); `hideAfterMs` 0 keeps it until the
// next notice or Hide().
class FolderNotice : public QWidget {
    Q_OBJECT
public:
    using Opener = std::function<void(const QUrl&)>; // empty: the desktop's opener
    FolderNotice(QStatusBar& statusBar, const QString& name, Opener openUrl, int hideAfterMs);

    // `text` whole in the tool tip, shortened in its middle when long; no folder: no button.
    void Show(const QString& text, const QString& folder);
    // The notice shown now, whole (empty: none).
    QString Text() const;
    QToolButton* OpenFolderButton() const { return FOpenFolder; }

private:
    QLabel* FText = nullptr;
    QToolButton* FOpenFolder = nullptr;
    QTimer* FHideTimer = nullptr;
    QString FFolder;
    Opener FOpenUrl;
};

} // namespace lensorva
