// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/view_message.h"

#include <QEvent>
#include <QLabel>
#include <QScrollArea>

#include <algorithm>

namespace lensorva {

namespace {

// The space kept between the label and each edge of the viewport, and the widest the label may be,
// in pixels.
constexpr int kMargin = 24;
constexpr int kWidestLabel = 560;

// Joins node names with commas: two nodes give "a, b"; none gives an empty string.
QString NodeList(const std::vector<std::string>& nodes)
{
    QStringList names;
    for (const std::string& node : nodes)
        names << QString::fromStdString(node);
    return names.join(QStringLiteral(", "));
}

} // namespace

ViewMessages::ViewMessages(QScrollArea& box, QObject* parent) : QObject(parent), FBox(box)
{
    setObjectName(QStringLiteral("ViewMessages"));
    // The label is a child of the viewport, not of the scrolled picture, so it stays over the
    // visible area and does not scroll.
    auto* label = new QLabel(box.viewport());
    label->setObjectName(QStringLiteral("ViewMessage"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    // Plain text: camera names and backend reasons are shown as written, never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setMargin(16);
    label->setAutoFillBackground(true);
    label->setBackgroundRole(QPalette::Base);
    label->setFrameShape(QFrame::StyledPanel);
    // Text to read and copy, not a control: it never takes the focus from the keys.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = label->font();
    // The font grows by 15 % in the unit it was set in: the pixel size when one is set, otherwise
    // the point size.
    if (font.pixelSize() > 0)
        font.setPixelSize(font.pixelSize() * 115 / 100);
    else
        font.setPointSizeF(font.pointSizeF() * 1.15);
    label->setFont(font);
    label->hide();
    FLabel = label;
    // Viewport resizes reach eventFilter, which centres a shown label again.
    box.viewport()->installEventFilter(this);
}

QString ViewMessages::NoCameraText(const std::vector<std::string>& deniedNodes)
{
    if (deniedNodes.empty())
        return tr("No camera found. Connect one.");
    return tr("No camera found: this user may not open %1. Add the user to the group 'video' "
              "(sudo usermod -aG video $USER), then log in again.")
        .arg(NodeList(deniedNodes));
}

QString ViewMessages::StartFailedText(const QString& camera, const std::string& reason,
                                      const std::vector<NodeHolder>& holders)
{
    // Only these reason strings get their own wording; any other non-empty reason is quoted in the
    // text.
    if (reason == "busy") {
        if (holders.empty())
            return tr("%1 is in use by another program.").arg(camera);
        // Only the first holder is named, even when several hold the camera.
        const NodeHolder& holder = holders.front();
        return tr("%1 is in use by another program: %2 (pid %3).")
            .arg(camera, QString::fromStdString(holder.command))
            .arg(holder.pid);
    }
    if (reason == "no longer present")
        return tr("%1 was disconnected; the picture comes back when it is plugged in again.").arg(camera);
    if (reason == "permission denied")
        return tr("%1 cannot be opened: permission denied. Add the user to the group 'video' "
                  "(sudo usermod -aG video $USER), then log in again.")
            .arg(camera);
    if (reason.empty())
        return tr("%1 could not be started.").arg(camera);
    return tr("%1 could not be started: %2.").arg(camera, QString::fromStdString(reason));
}

QString ViewMessages::CaptureEndedText(const QString& camera, bool cameraGone, const std::string& reason)
{
    if (cameraGone)
        return tr("%1 was disconnected; the picture comes back when it is plugged in again.").arg(camera);
    if (reason.empty())
        return tr("The picture of %1 stopped. Start it again with Start.").arg(camera);
    return tr("The picture of %1 stopped (%2). Start it again with Start.").arg(camera, QString::fromStdString(reason));
}

void ViewMessages::NoCameraFound(const std::vector<std::string>& deniedNodes)
{
    if (FKind != TKind::Disconnected)
        Say(TKind::NoCamera, NoCameraText(deniedNodes));
}

void ViewMessages::CamerasFound(const QStringList& names)
{
    // Only no-camera and unplugging messages are cleared here, the latter only when the list has
    // the camera it named; a failure message stays.
    if (FKind == TKind::NoCamera || (FKind == TKind::Disconnected && names.contains(FCamera)))
        Say(TKind::None, QString());
}

void ViewMessages::StartFailed(const QString& camera, const std::string& reason, const std::vector<NodeHolder>& holders)
{
    // A start failing with "no longer present" counts as an unplugging, so CamerasFound can clear
    // it once that camera is listed again.
    Say(reason == "no longer present" ? TKind::Disconnected : TKind::Camera, StartFailedText(camera, reason, holders),
        camera);
}

void ViewMessages::CaptureEnded(const QString& camera, bool cameraGone, const std::string& reason)
{
    Say(cameraGone ? TKind::Disconnected : TKind::Camera, CaptureEndedText(camera, cameraGone, reason), camera);
}

void ViewMessages::CaptureStarted()
{
    Say(TKind::None, QString());
}

QString ViewMessages::Text() const
{
    // Without the label the view says nothing, whatever the kind.
    return FKind == TKind::None || !FLabel ? QString() : FLabel->text();
}

void ViewMessages::Say(TKind kind, const QString& text, const QString& camera)
{
    // Kind and camera are kept even without the label, so later calls still decide by them.
    FKind = kind;
    FCamera = camera;
    if (!FLabel)
        return;
    FLabel->setText(text);
    FLabel->setAccessibleName(text);
    // An empty message hides the label; any other is placed and raised above the picture, which
    // shares the viewport.
    FLabel->setVisible(kind != TKind::None);
    if (kind != TKind::None) {
        Place();
        FLabel->raise();
    }
}

void ViewMessages::Place()
{
    QWidget* viewport = FBox.viewport();
    // The width is the viewport less both margins, between 0 and 560; the height is what the
    // wrapped text needs, at most the viewport less both margins. A 1000x700 viewport gives a
    // width of 560 at x 220, and a height of at most 652.
    const int width = std::clamp(viewport->width() - 2 * kMargin, 0, kWidestLabel);
    const int height = std::min(FLabel->heightForWidth(width), std::max(0, viewport->height() - 2 * kMargin));
    FLabel->setGeometry((viewport->width() - width) / 2, (viewport->height() - height) / 2, width, height);
}

bool ViewMessages::eventFilter(QObject* watched, QEvent* event)
{
    // Only a visible label is placed again; a hidden one is placed when Say next shows it.
    if (event->type() == QEvent::Resize && watched == FBox.viewport() && FLabel && FLabel->isVisible())
        Place();
    return QObject::eventFilter(watched, event);
}

} // namespace lensorva
