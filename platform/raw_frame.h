// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/frame_stamp.h"
#include "platform/pixel_format.h"

#include <cstddef>
#include <cstdint>

namespace lensorva {

// One captured frame as the camera delivered it, in memory the reader does not own.
struct RawFrame {
    PixelFormat format = PixelFormat::Other;
    int width = 0;
    int height = 0;
    size_t bytesPerLine = 0; // 0 for compressed formats
    const uint8_t* data = nullptr;
    size_t bytesUsed = 0;
    FrameStamp stamp;
};

// Reads a frame in place, while the stream lends its memory; true when it could use
// it, false for a frame it cannot decode (damaged).
class IRawFrameReader {
public:
    virtual ~IRawFrameReader() = default;
    virtual bool Read(const RawFrame& frame) = 0;
};

} // namespace lensorva
