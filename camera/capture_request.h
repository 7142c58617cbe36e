// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/stream_config.h"

#include <optional>

namespace lensorva {

struct ParsedFormat;

// What the stream is asked for: the format item's size, the format its code names
// (PixelFormatOfCode: "MJPG", "YUY2", "NV12", "RGB24" read from a format item as
// "RGB2", or the four characters of a format the program cannot show; any other
// text leaves the camera's own format), and the frame rate when one was chosen.
// Every format is asked for, not only MJPG: a camera left to its default format
// would capture another format than the one chosen.
StreamConfig CaptureConfigOf(const ParsedFormat& format, std::optional<double> frameRate = std::nullopt);

} // namespace lensorva
