// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pixel_format.h"

#include <array>
#include <utility>

namespace lensorva {

namespace {

constexpr std::array<std::pair<PixelFormat, std::string_view>, 12> kCodes{{
    {PixelFormat::Mjpg, "MJPG"},
    {PixelFormat::Jpeg, "JPEG"},
    {PixelFormat::Yuyv, "YUYV"},
    {PixelFormat::Uyvy, "UYVY"},
    {PixelFormat::Yvyu, "YVYU"},
    {PixelFormat::Grey, "GREY"},
    {PixelFormat::Rgb24, "RGB3"},
    {PixelFormat::Bgr24, "BGR3"},
    {PixelFormat::Nv12, "NV12"},
    {PixelFormat::Nv21, "NV21"},
    {PixelFormat::Yuv420, "YU12"},
    {PixelFormat::Yvu420, "YV12"},
}};

} // namespace

std::optional<PixelFormat> PixelFormatOfCode(std::string_view code)
{
    // The list's names of 24-bit RGB and of YUYV; a format item carries only four
    // characters of a code, so "RGB24" arrives as "RGB2".
    if (code == "RGB24" || code == "RGB2")
        return PixelFormat::Rgb24;
    if (code == "YUY2")
        return PixelFormat::Yuyv;
    if (code.size() != 4 || code.find('\0') != std::string_view::npos)
        return std::nullopt;
    for (const auto& [format, text] : kCodes)
        if (text == code)
            return format;
    return PixelFormat::Other;
}

std::string PixelFormatCode(PixelFormat format)
{
    for (const auto& [known, text] : kCodes)
        if (known == format)
            return std::string(text);
    return {};
}

bool IsJpegFormat(PixelFormat format)
{
    return format == PixelFormat::Mjpg || format == PixelFormat::Jpeg;
}

} // namespace lensorva
