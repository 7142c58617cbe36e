// SPDX-License-Identifier: GPL-3.0-or-later
#include "processing/captured_frame_render.h"

#include <opencv2/core.hpp>

namespace lensorva {

void CapturedFrameRender::Prepare(FrameWorker::Finished& work, Orientation flipMode, FilterKind filterMode,
                                  int denominator)
{
    FWork = &work;
    FFlipMode = flipMode;
    FFilterMode = filterMode;
    FDenominator = denominator;
}

bool CapturedFrameRender::Read(const RawFrame& frame)
{
    // Without a Prepare there is nowhere to write, so the frame counts as unread.
    if (!FWork)
        return false;
    FrameWorker::Finished& work = *FWork;
    // Reset before decoding so a failed read leaves no recipe or picture flag from the previous
    // frame.
    work.recipe.kind = FrameRecipe::Kind::None;
    work.pictureWritten = false;
    work.stamp = frame.stamp;
    // A filter with no apply function takes the direct path into the 32-bit picture; any other
    // needs the whole BGR frame, and FDenominator plays no part.
    if (!FilterOf(FFilterMode).apply)
        return ReadUnfiltered(frame, work);
    if (!FDecoder.Convert(frame, work.frame))
        return false;
    work.pictureWritten = RenderDisplayFrame(work.frame, FFlipMode, FFilterMode, work.picture, FScratch);
    // RenderDisplayFrame orients the frame in place, so this is the oriented size; Read returns
    // true even when nothing was written, which shows only in pictureWritten.
    work.frameSize = work.frame.size();
    return true;
}

bool CapturedFrameRender::DecodeIntoPicture(const RawFrame& frame, FrameWorker::Finished& work, int denominator)
{
    // The decoded size is known before decoding, so the picture can be sized for the scaled
    // result.
    const auto size = FDecoder.DecodedSize(frame, denominator);
    if (!size || !PrepareDisplayPicture(work.picture, *size))
        return false;
    cv::Mat pixels = DisplayPixels(work.picture);
    // A vertical flip costs nothing while decoding; a mirror is one more pass.
    const OrientationEntry& orientation = OrientationOf(FFlipMode);
    if (!FDecoder.DecodeInto(frame, pixels, denominator, orientation.upsideDown))
        return false;
    if (orientation.mirrored)
        cv::flip(pixels, pixels, 1);
    return true;
}

bool CapturedFrameRender::ReadUnfiltered(const RawFrame& frame, FrameWorker::Finished& work)
{
    // No BGR frame for this one unless someone asks for it.
    work.frame.release();
    const bool jpeg = IsJpegFormat(frame.format);
    // Only JPEG is shrunk while decoding; every other format decodes at full size.
    int denominator = jpeg ? FDenominator : 1;
    const auto wholeSize = FDecoder.DecodedSize(frame, 1);
    if (!wholeSize)
        return false;
    // What only OpenCV's decoder reads it reads whole: then the picture is whole too.
    if (!DecodeIntoPicture(frame, work, denominator)) {
        // A scaled decode that fails is retried once whole; a whole decode that fails has nothing
        // left to try.
        if (denominator == 1)
            return false;
        denominator = 1;
        if (!DecodeIntoPicture(frame, work, denominator))
            return false;
    }
    work.pictureWritten = true;
    work.frameSize = *wholeSize;
    // A whole-size picture is enough to rebuild the BGR frame later; a shrunk one (1920x1080 at
    // denominator 4 gives 480x270) is not, so the compressed bytes, format and flip are kept for a
    // full decode on demand.
    if (work.picture.width() == wholeSize->width && work.picture.height() == wholeSize->height) {
        work.recipe.kind = FrameRecipe::Kind::FromPicture;
    } else {
        work.recipe.kind = FrameRecipe::Kind::FromJpeg;
        // The bytes are copied because the frame's memory belongs to the stream.
        work.recipe.jpeg.assign(frame.data, frame.data + frame.bytesUsed);
        work.recipe.format = frame.format;
        work.recipe.flipMode = FFlipMode;
    }
    return true;
}

} // namespace lensorva
