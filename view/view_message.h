// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/node_holders.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

class QLabel;
class QScrollArea;

namespace lensorva {

// Says over the view what keeps the picture away: no camera, a camera in use
// elsewhere or unplugged, a stream that stopped, a start that failed. A label over
// the view's area (not a box to click away, and never part of a saved or copied
// picture, which come from the frames), read by screen readers as any label.
class ViewMessages : public QObject {
    Q_OBJECT
public:
    explicit ViewMessages(QScrollArea& box, QObject* parent = nullptr);

    // The listing found no camera; `deniedNodes`: capture nodes this user may not open.
    // A camera just unplugged stays the message: it is the one missing.
    void NoCameraFound(const std::vector<std::string>& deniedNodes);
    // The listing found the cameras `names`: a message about there being none goes, and
    // one about an unplugged camera once it is back.
    void CamerasFound(const QStringList& names);
    // Starting `camera` failed for `reason` (the backend's words: "busy", "permission
    // denied", "no longer present", ...); `holders`: who holds a busy camera.
    void StartFailed(const QString& camera, const std::string& reason, const std::vector<NodeHolder>& holders);
    // The stream of `camera` ended by itself: unplugged, or stopped for `reason`.
    void CaptureEnded(const QString& camera, bool cameraGone, const std::string& reason);
    // Capture runs: whatever was said is over.
    void CaptureStarted();

    // What the view says now; empty when nothing.
    QString Text() const;

    static QString NoCameraText(const std::vector<std::string>& deniedNodes);
    static QString StartFailedText(const QString& camera, const std::string& reason,
                                   const std::vector<NodeHolder>& holders);
    static QString CaptureEndedText(const QString& camera, bool cameraGone, const std::string& reason);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class TKind { None, NoCamera, Disconnected, Camera };
    void Say(TKind kind, const QString& text, const QString& camera = QString());
    void Place();

    QScrollArea& FBox;
    QPointer<QLabel> FLabel; // a child of the view's viewport
    TKind FKind = TKind::None;
    QString FCamera; // the camera an unplugging message names
};

} // namespace lensorva
