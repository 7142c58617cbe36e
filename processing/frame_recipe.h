// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/pixel_format.h"
#include "processing/image_process.h"

#include <QImage>
#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <vector>

namespace lensorva {

// How the oriented, unfiltered 8-bit BGR frame of a shown picture is made when
// someone asks for it (a save, a copy), instead of for every frame: from the
// display picture when that is the whole frame unfiltered, else by decoding the
// frame's kept JPEG bytes at full size.
struct FrameRecipe {
    enum class Kind { None, FromPicture, FromJpeg };
    Kind kind = Kind::None;
    std::vector<uint8_t> jpeg; // the captured bytes (FromJpeg); the buffer is reused
    PixelFormat format = PixelFormat::Other;
    Orientation flipMode = FlipNone;
};

// Makes the frame that `recipe` describes into `frame`; `picture` is the display
// picture it belongs to. False when there is nothing to make or it cannot be made.
bool MakeFrame(const FrameRecipe& recipe, const QImage& picture, cv::Mat& frame);

} // namespace lensorva
