// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/v4l2/pixel_codes.h"

#include <array>
#include <linux/videodev2.h>
#include <utility>

namespace lensorva::v4l2 {

namespace {

// One row per named format, and both lookups scan it linearly, so a format left out here maps to
// Other in one direction and to 0 in the other.
constexpr std::array<std::pair<PixelFormat, uint32_t>, 12> kCodes{{
    {PixelFormat::Mjpg, V4L2_PIX_FMT_MJPEG},
    {PixelFormat::Jpeg, V4L2_PIX_FMT_JPEG},
    {PixelFormat::Yuyv, V4L2_PIX_FMT_YUYV},
    {PixelFormat::Uyvy, V4L2_PIX_FMT_UYVY},
    {PixelFormat::Yvyu, V4L2_PIX_FMT_YVYU},
    {PixelFormat::Grey, V4L2_PIX_FMT_GREY},
    {PixelFormat::Rgb24, V4L2_PIX_FMT_RGB24},
    {PixelFormat::Bgr24, V4L2_PIX_FMT_BGR24},
    {PixelFormat::Nv12, V4L2_PIX_FMT_NV12},
    {PixelFormat::Nv21, V4L2_PIX_FMT_NV21},
    {PixelFormat::Yuv420, V4L2_PIX_FMT_YUV420},
    {PixelFormat::Yvu420, V4L2_PIX_FMT_YVU420},
}};

} // namespace

PixelFormat PixelFormatOf(uint32_t code)
{
    for (const auto& [format, known] : kCodes)
        if (known == code)
            return format;
    // Any code not in the table becomes Other.
    return PixelFormat::Other;
}

uint32_t PixelCodeOf(const StreamConfig& config)
{
    if (!config.format)
        return 0;
    if (*config.format != PixelFormat::Other) {
        for (const auto& [format, code] : kCodes)
            if (format == *config.format)
                return code;
        // A named format without a row in the table gives 0.
        return 0;
    }
    // Each character one byte of the code, the first the least significant.
    const std::string& text = config.otherFormat;
    // Text of any length other than four characters cannot form a code and gives 0.
    if (text.size() != 4)
        return 0;
    uint32_t code = 0;
    // Example: "YUYV" gives 'Y' | 'U'<<8 | 'Y'<<16 | 'V'<<24, the same packing as V4L2's fourcc
    // macro, so the result equals V4L2_PIX_FMT_YUYV.
    for (int i = 0; i < 4; ++i)
        code |= static_cast<uint32_t>(static_cast<unsigned char>(text[static_cast<size_t>(i)])) << (8 * i);
    return code;
}

} // namespace lensorva::v4l2
