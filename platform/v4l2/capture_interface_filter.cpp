#include "platform/v4l2/capture_interface_filter.h"

namespace lensorva::v4l2 {

CaptureInterfaceFilter::CaptureInterfaceFilter(NodeQuery query) : query_(std::move(query)) {}

bool CaptureInterfaceFilter::isCapture(const std::string& devnode, std::optional<std::string_view> capabilities)
{
    if (capabilities)
        return capabilities->find(":capture:") != std::string_view::npos;
    return query_ ? query_(devnode).value_or(true) : true;
}

void CaptureInterfaceFilter::Known(const std::string& devnode)
{
    if (!isCapture(devnode, std::nullopt))
        others_.insert(devnode);
}

bool CaptureInterfaceFilter::Arrival(const std::string& devnode, std::optional<std::string_view> capabilities)
{
    const bool capture = isCapture(devnode, capabilities);
    if (capture)
        others_.erase(devnode);
    else
        others_.insert(devnode);
    return capture;
}

bool CaptureInterfaceFilter::Removal(const std::string& devnode, std::optional<std::string_view> capabilities)
{
    // A removed node can no longer be asked: udev's record, else what it was.
    const bool wasOther = others_.erase(devnode) > 0;
    if (capabilities)
        return capabilities->find(":capture:") != std::string_view::npos;
    return !wasOther;
}

} // namespace lensorva::v4l2
