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

// The code the stream is asked for: the four characters of the format code text
// ("MJPG", "YUY2", "NV12"), and for "RGB24" (read from a format item as "RGB2")
// the code of 24-bit RGB ("RGB3");
// 0 for any other text (the camera's default then stands).
unsigned FormatCodeOf(const QString& code);

// Asks the stream for the format's width, then height, then its code. Every
// format's code is asked for, not only MJPG's: a camera left to its default
// format would capture another format than the one chosen.
void RequestCaptureFormat(ICaptureStream& stream, const ParsedFormat& format);

} // namespace lensorva
