// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/raw_frame.h"

#include <opencv2/core/mat.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace lensorva {

// Whether frames of a pixel format can be shown (decoded to BGR or BGRX).
bool CanConvertToBgr(PixelFormat format);

// The bytes a complete raw frame needs; 0 for compressed formats.
size_t RawFrameBytes(PixelFormat format, size_t bytesPerLine, int height);

class JpegDecoder;

// Brings captured frames to 8-bit pixels, 3 channels (BGR) or 4 (BGRX, the byte
// order of a 32-bit display picture): JPEG by TurboJPEG, scaled down on request,
// whole CMYK pictures decoded in their own colours and converted (TurboJPEG cannot
// bring them to BGR itself); raw formats by one colour conversion each. A frame the camera damaged (a
// JPEG the decoder warns about, raw data short of the format) is never decoded. Keeps its scratch buffers, so a steady
// stream allocates nothing.
class FrameDecoder {
public:
    FrameDecoder();
    ~FrameDecoder();
    FrameDecoder(const FrameDecoder&) = delete;
    FrameDecoder& operator=(const FrameDecoder&) = delete;

    // Into 8-bit BGR at full size, (re)allocating `bgr` when it is shared or of
    // another size. False when the frame cannot be converted (unknown format, short
    // or damaged data); `bgr` is then left in an unspecified state.
    bool Convert(const RawFrame& frame, cv::Mat& bgr);

    // The size `frame` decodes to, shrunk by `denominator` (1, 2, 4 or 8): JPEG
    // frames decode scaled, other formats (and CMYK pictures, which are
    // converted from their own colours) only whole. nullopt when the frame cannot be read.
    std::optional<cv::Size> DecodedSize(const RawFrame& frame, int denominator);
    // Decodes into `target` (CV_8UC3 or CV_8UC4 of `DecodedSize(frame, denominator)`),
    // writing its memory in place, rows upside down when `upsideDown` (a vertical
    // flip in the same pass). Whole frames decode exactly as Qt's JPEG reader does;
    // scaled ones with the faster inverse DCT. False when the frame cannot be decoded
    // or is damaged (what was written of `target` then is not to be shown).
    bool DecodeInto(const RawFrame& frame, cv::Mat& target, int denominator, bool upsideDown);

private:
    bool DecodeRaw(const RawFrame& frame, cv::Mat& target);
    bool DecodeJpegFallback(const RawFrame& frame, cv::Mat& target);
    bool ReadByFallback(const RawFrame& frame);

    std::unique_ptr<JpegDecoder> FJpeg;
    cv::Mat FScratch;  // packed planes of padded 4:2:0 rows
    cv::Mat FFallback; // a CMYK JPEG, decoded and converted once
    const uint8_t* FFallbackData = nullptr;
    size_t FFallbackBytes = 0;
};

} // namespace lensorva
