// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <opencv2/core/mat.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace lensorva {

// One TurboJPEG decompressor, kept for a stream's frames. Decodes straight into
// 24-bit BGR or 32-bit BGRX memory, optionally scaled down by 2, 4 or 8. Frames
// without Huffman tables (Motion JPEG from USB cameras) decode with the standard
// tables, which the library supplies itself.
class JpegDecoder {
public:
    JpegDecoder();
    ~JpegDecoder();
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    // The picture's size at 1/`denominator`; nullopt when the header cannot be read
    // or the picture is implausibly large.
    std::optional<cv::Size> Size(const uint8_t* data, size_t bytes, int denominator);
    // Decodes into `target` (CV_8UC3 or CV_8UC4, of Size(data, bytes, denominator)),
    // rows upside down when `upsideDown`; `fast`: the faster, less exact inverse DCT
    // and chroma upsampling (pixels may differ by a little). False for an error and
    // for a warning (a truncated frame, one without its end marker, corrupt entropy
    // data): such a frame is damaged, whatever part of it was written. Padding bytes
    // before the end marker, which many webcams send after a whole picture, are no damage.
    bool Decode(const uint8_t* data, size_t bytes, cv::Mat& target, bool upsideDown, bool fast);
    // Decodes a picture in CMYK or YCCK (which the library cannot bring to BGR itself)
    // into `bgr` (8-bit BGR of the picture's size), as Qt's JPEG reader shows such a
    // picture: each primary is the inverted ink times the inverted black, over 255.
    // False for a picture in any other colour space, and for an error or a warning
    // (whatever was written of `bgr` then is not to be shown).
    bool DecodeWholeCmyk(const uint8_t* data, size_t bytes, cv::Mat& bgr);

private:
    // The outcome of a decode call: success, or only the padding before the end marker.
    bool Succeeded(int result) const;

    void* FHandle = nullptr;
    std::vector<uint8_t> FCmykScratch;
};

} // namespace lensorva
