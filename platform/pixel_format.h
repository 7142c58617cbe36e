// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lensorva {

// The pixel formats as this program names them: the ones it can show, and `Other`
// for any other a camera offers (H264, ...), which it can only name. Camera
// backends translate their own codes (V4L2's fourccs stay inside platform/v4l2).
enum class PixelFormat {
    Other,
    Mjpg,   // motion JPEG: each frame one JPEG picture
    Jpeg,   // the same, as some cameras call it
    Yuyv,   // 4:2:2 packed Y U Y V (the list shows it as "YUY2")
    Uyvy,   // 4:2:2 packed U Y V Y
    Yvyu,   // 4:2:2 packed Y V Y U
    Grey,   // 8-bit luminance
    Rgb24,  // 8-bit R G B (the list shows "RGB24")
    Bgr24,  // 8-bit B G R (the list shows "RGB24")
    Nv12,   // 4:2:0, a Y plane and an interleaved U V plane
    Nv21,   // 4:2:0, a Y plane and an interleaved V U plane
    Yuv420, // 4:2:0, Y, U and V planes
    Yvu420, // 4:2:0, Y, V and U planes
};

// The format a format item's code names: the four characters of a camera's code
// ("MJPG", "YUYV", "NV12", case as written), or how the format list shows a format
// ("YUY2", "RGB24", "RGB2" being its first four characters). `Other` for any other
// four characters (the camera is asked for those); nullopt for a text that is no
// code at all (the camera's own format then stands).
std::optional<PixelFormat> PixelFormatOfCode(std::string_view code);

// The four characters of the camera code a format stands for ("MJPG", "YUYV",
// "RGB3", "BGR3"); empty for `Other`.
std::string PixelFormatCode(PixelFormat format);

// Whether frames of the format are JPEG pictures (compressed: no rows, decoded scaled).
bool IsJpegFormat(PixelFormat format);

} // namespace lensorva
