#pragma once

#include <opencv2/core/mat.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>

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
    // and chroma upsampling (pixels may differ by a little). A damaged stream whose
    // decodable part was written counts as decoded (as other decoders show it).
    bool Decode(const uint8_t* data, size_t bytes, cv::Mat& target, bool upsideDown, bool fast);

private:
    void* handle_ = nullptr;
};

} // namespace lensorva
