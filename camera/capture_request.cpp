#include "camera/capture_request.h"

#include "camera/format_item.h"
#include "platform/capture_stream.h"

namespace lensorva {

static_assert(FourCC('M', 'J', 'P', 'G') == 1196444237u);

unsigned FormatCodeOf(const QString& code)
{
    // The format item carries four characters of the code: "RGB2" of "RGB24".
    if (code == QLatin1String("RGB24") || code == QLatin1String("RGB2"))
        return FourCC('R', 'G', 'B', '3');
    if (code.size() != 4)
        return 0;
    char characters[4];
    for (int i = 0; i < 4; ++i) {
        const char16_t c = code[i].unicode();
        if (c == 0 || c > 0xFF)
            return 0;
        characters[i] = static_cast<char>(c);
    }
    return FourCC(characters[0], characters[1], characters[2], characters[3]);
}

void RequestCaptureFormat(ICaptureStream& stream, const ParsedFormat& format)
{
    stream.setProperty(CapPropFrameWidth, static_cast<double>(format.Width));
    stream.setProperty(CapPropFrameHeight, static_cast<double>(format.Height));
    if (const unsigned code = FormatCodeOf(format.Format))
        stream.setProperty(CapPropFourcc, static_cast<double>(code));
}

} // namespace lensorva
