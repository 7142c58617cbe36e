// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera/capture_end.h"

namespace lensorva {

QString CaptureEndLogLine(const QString& cameraName, const std::optional<StreamEnd>& end)
{
    // A missing end and an end with an empty reason both fall back to the generic reason, so no
    // end gives "Camera: <name>: capture stopped (the stream ended)".
    const QString reason =
        end && !end->reason.empty() ? QString::fromStdString(end->reason) : QStringLiteral("the stream ended");
    const QString what = end && end->cameraGone ? QStringLiteral("disconnected") : QStringLiteral("capture stopped");
    return QStringLiteral("Camera: %1: %2 (%3)").arg(cameraName, what, reason);
}

} // namespace lensorva
