#include "camera/capture_request.h"

#include "camera/format_item.h"
#include "platform/capture_stream.h"

namespace lensorva {

static_assert(FourCC('M', 'J', 'P', 'G') == 1196444237u);

void RequestCaptureFormat(ICaptureStream& stream, const ParsedFormat& format)
{
    stream.setProperty(CapPropFrameWidth, static_cast<double>(format.Width));
    stream.setProperty(CapPropFrameHeight, static_cast<double>(format.Height));
    if (format.Format == QLatin1String("MJPG"))
        stream.setProperty(CapPropFourcc, static_cast<double>(FourCC('M', 'J', 'P', 'G')));
}

} // namespace lensorva
