#pragma once

#include <QString>

namespace lensorva {

class ICaptureStream;
struct ParsedFormat;

// The four-character code of a format, c1 + c2 * 256 + c3 * 65536 + c4 * 16777216.
constexpr unsigned FourCC(char c1, char c2, char c3, char c4)
{
    return static_cast<unsigned char>(c1) | static_cast<unsigned char>(c2) << 8 |
           static_cast<unsigned char>(c3) << 16 | static_cast<unsigned>(static_cast<unsigned char>(c4)) << 24;
}

// Asks the stream for the format's width, then height, then, for "MJPG" only
// (exact case), its code; other codes keep the camera's default.
void RequestCaptureFormat(ICaptureStream& stream, const ParsedFormat& format);

} // namespace lensorva
