// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/stream_config.h"

#include <cstdint>
#include <optional>

namespace lensorva::v4l2 {

// The program's name of a V4L2 pixel code; `Other` for one it cannot show.
PixelFormat PixelFormatOf(uint32_t code);

// The V4L2 code a configuration asks for: the known format's code, or the four
// characters of an `Other` one; 0 when it names none (the camera's own then stands).
uint32_t PixelCodeOf(const StreamConfig& config);

} // namespace lensorva::v4l2
