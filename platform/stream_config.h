// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/pixel_format.h"

#include <optional>
#include <string>

namespace lensorva {

// A frame size in pixels.
struct FrameSize {
    int width = 0;
    int height = 0;

    bool operator==(const FrameSize&) const = default;
};

// What a capture stream is asked for before it starts. The device may settle on
// something else (the stream logs what it changed); a part left empty keeps the
// camera's own.
struct StreamConfig {
    std::optional<PixelFormat> format;
    // With PixelFormat::Other: the four characters of the camera's code ("H264"),
    // so that a format the program cannot show is still the one asked for.
    std::string otherFormat;
    std::optional<FrameSize> size;
    // Frames a second.
    std::optional<double> frameRate;

    bool operator==(const StreamConfig&) const = default;
};

} // namespace lensorva
