// SPDX-License-Identifier: GPL-3.0-or-later
#include "processing/frame_recipe.h"

#include "platform/frame_decoder.h"

#include <opencv2/imgproc.hpp>

namespace lensorva {

bool MakeFrame(const FrameRecipe& recipe, const QImage& picture, cv::Mat& frame)
{
    switch (recipe.kind) {
    case FrameRecipe::Kind::None:
        return false;
    case FrameRecipe::Kind::FromPicture: {
        // The byte layout below holds only for Format_RGB32; a null or other picture returns false
        // and leaves `frame` untouched.
        if (picture.isNull() || picture.format() != QImage::Format_RGB32)
            return false;
        // Format_RGB32 is B, G, R, 0xFF in memory: dropping the fourth byte gives the frame.
        const cv::Mat pixels(picture.height(), picture.width(), CV_8UC4, const_cast<uchar*>(picture.constBits()),
                             static_cast<size_t>(picture.bytesPerLine()));
        // The wrapper only reads the picture's bits; the conversion writes the three-channel
        // result into `frame`'s own buffer.
        cv::cvtColor(pixels, frame, cv::COLOR_BGRA2BGR);
        return true;
    }
    case FrameRecipe::Kind::FromJpeg: {
        FrameDecoder decoder;
        const RawFrame raw{recipe.format, 1, 1, 0, recipe.jpeg.data(), recipe.jpeg.size(), {}};
        if (!decoder.Convert(raw, frame))
            return false;
        // The decoded bytes are as captured, so the recorded flip is applied to match the shown
        // picture.
        OrientInPlace(frame, recipe.flipMode);
        return true;
    }
    }
    // Reached only by a Kind value outside the enumerators.
    return false;
}

} // namespace lensorva
