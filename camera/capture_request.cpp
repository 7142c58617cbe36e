// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera/capture_request.h"

#include "camera/format_item.h"

#include <string>

namespace lensorva {

StreamConfig CaptureConfigOf(const ParsedFormat& format, std::optional<double> frameRate)
{
    StreamConfig config;
    config.size = FrameSize{format.Width, format.Height};
    config.frameRate = frameRate;
    // A code's characters are bytes: each must be one Latin-1 character.
    std::string code;
    for (const QChar character : format.Format) {
        const char16_t c = character.unicode();
        if (c == 0 || c > 0xFF)
            return config;
        code.push_back(static_cast<char>(c));
    }
    config.format = PixelFormatOfCode(code);
    if (config.format == PixelFormat::Other)
        config.otherFormat = code;
    return config;
}

} // namespace lensorva
