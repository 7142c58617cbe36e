#pragma once

#include <opencv2/core/mat.hpp>

#include <cstddef>
#include <cstdint>

namespace lensorva::v4l2 {

// One captured buffer as the driver filled it.
struct RawFrame {
    uint32_t fourcc = 0; // V4L2_PIX_FMT_*
    int width = 0;
    int height = 0;
    size_t bytesPerLine = 0; // 0 for compressed formats
    const uint8_t* data = nullptr;
    size_t bytesUsed = 0;
};

// Whether frames of a pixel format can be shown (brought to BGR).
bool CanConvertToBgr(uint32_t fourcc);

// The bytes a complete raw frame needs; 0 for compressed formats.
size_t RawFrameBytes(uint32_t fourcc, size_t bytesPerLine, int height);

// Brings captured buffers to 8-bit BGR: MJPG by the JPEG decoder, raw formats by
// the colour conversion with the code of their layout. Keeps a scratch buffer for
// layouts the conversion cannot read in place, so a steady stream allocates nothing.
class FrameConverter {
public:
    // false when the frame cannot be converted (unknown format, short or damaged
    // data); `bgr` is then left in an unspecified state.
    bool Convert(const RawFrame& frame, cv::Mat& bgr);

private:
    cv::Mat scratch_;
};

} // namespace lensorva::v4l2
