// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/jpeg_encoder.h"

#include <turbojpeg.h>

namespace lensorva {

// tjInitCompress gives a null handle when it fails, and Encode then refuses every picture.
JpegEncoder::JpegEncoder() : FHandle(tjInitCompress()) { }

JpegEncoder::~JpegEncoder()
{
    if (FHandle)
        tjDestroy(FHandle);
}

bool JpegEncoder::Encode(const cv::Mat& bgr, int quality, std::vector<uint8_t>& out)
{
    if (!FHandle || bgr.empty() || bgr.type() != CV_8UC3)
        return false;
    unsigned char* jpeg = nullptr;
    unsigned long bytes = 0;
    // The row step is passed as the pitch, so a picture with padded rows encodes correctly; the
    // library allocates the output buffer because `jpeg` starts null.
    const int result = tjCompress2(FHandle, bgr.data, bgr.cols, static_cast<int>(bgr.step[0]), bgr.rows, TJPF_BGR,
                                   &jpeg, &bytes, TJSAMP_422, quality, TJFLAG_FASTDCT);
    if (result == 0)
        out.assign(jpeg, jpeg + bytes);
    // The library's buffer is released once its bytes are copied; when compression fails, `out`
    // keeps its previous contents.
    tjFree(jpeg);
    return result == 0;
}

} // namespace lensorva
