// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <vector>

namespace lensorva {

// One TurboJPEG compressor: 8-bit BGR pictures to baseline JPEG (4:2:2, as webcams send).
class JpegEncoder {
public:
    JpegEncoder();
    ~JpegEncoder();
    JpegEncoder(const JpegEncoder&) = delete;
    JpegEncoder& operator=(const JpegEncoder&) = delete;

    // The JPEG bytes of `bgr` (CV_8UC3) at `quality` (1..100) into `out`; false when it cannot.
    bool Encode(const cv::Mat& bgr, int quality, std::vector<uint8_t>& out);

private:
    void* FHandle = nullptr;
};

} // namespace lensorva
