// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace lensorva::v4l2 {

// The stable name udev gives a video node: "by-id/<link>" when a link in `<folder>/by-id`
// points to the node (the link's name carries the USB serial), else "by-path/<link>"
// from `<folder>/by-path` (the USB port), else "" (no udev links, or the node is gone).
// Links are compared by what they resolve to, so a node reached through a link of its
// own resolves too.
std::string StableDeviceLink(const std::string& node, const std::string& folder = "/dev/v4l");

} // namespace lensorva::v4l2
