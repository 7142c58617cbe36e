// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/v4l2/capture_interface_filter.h"

namespace lensorva::v4l2 {

CaptureInterfaceFilter::CaptureInterfaceFilter(NodeQuery query) : FQuery(std::move(query)) { }

bool CaptureInterfaceFilter::IsCapture(const std::string& devnode, std::optional<std::string_view> capabilities)
{
    if (capabilities)
        return capabilities->find(":capture:") != std::string_view::npos;
    // With no capabilities and either no query or a query that cannot tell (nullopt), the node
    // counts as capture.
    return FQuery ? FQuery(devnode).value_or(true) : true;
}

void CaptureInterfaceFilter::Known(const std::string& devnode)
{
    // Only non-capture nodes are remembered; a node missing from the set is treated as capture by
    // Removal.
    if (!IsCapture(devnode, std::nullopt))
        FOthers.insert(devnode);
}

bool CaptureInterfaceFilter::Arrival(const std::string& devnode, std::optional<std::string_view> capabilities)
{
    const bool capture = IsCapture(devnode, capabilities);
    // A node name that comes back as a capture node must leave the set, or a later removal without
    // udev data would be judged non-capture and ignored.
    if (capture)
        FOthers.erase(devnode);
    else
        FOthers.insert(devnode);
    return capture;
}

bool CaptureInterfaceFilter::Removal(const std::string& devnode, std::optional<std::string_view> capabilities)
{
    // A removed node can no longer be asked: udev's record, else what it was.
    const bool wasOther = FOthers.erase(devnode) > 0;
    // The set entry is dropped first in either case, so a reused node name starts without stale
    // state.
    if (capabilities)
        return capabilities->find(":capture:") != std::string_view::npos;
    // Example: a metadata node recorded by Known and then removed without udev gives wasOther
    // true, so it returns false and the removal is not counted.
    return !wasOther;
}

} // namespace lensorva::v4l2
