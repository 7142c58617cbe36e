// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/capture_stream.h"

#include <QString>

#include <optional>

namespace lensorva {

// The log line of a capture that ended by itself: "Camera: <name>: disconnected (No such
// device)" for a camera that is gone, "Camera: <name>: capture stopped (<reason>)" for
// any other end.
QString CaptureEndLogLine(const QString& cameraName, const std::optional<StreamEnd>& end);

} // namespace lensorva
