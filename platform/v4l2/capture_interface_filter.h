// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace lensorva::v4l2 {

// Decides which video4linux events stand for a capture interface. A webcam
// creates a capture node and a metadata node (an infrared camera more), each
// with its own event: only capture nodes count, so one webcam is one arrival
// and one removal.
class CaptureInterfaceFilter {
public:
    // Whether a node can capture video, asked of the node itself; nullopt when it
    // cannot be asked (no permission, gone).
    using NodeQuery = std::function<std::optional<bool>(const std::string& devnode)>;
    explicit CaptureInterfaceFilter(NodeQuery query);

    // A node present before monitoring began, so its removal is judged right
    // without a udev daemon.
    void Known(const std::string& devnode);
    // `capabilities` is udev's ID_V4L_CAPABILITIES (":capture:" for a capture
    // node), nullopt when no udev daemon set it; the node is then asked. A node
    // that cannot be told counts, as every event did before.
    bool Arrival(const std::string& devnode, std::optional<std::string_view> capabilities);
    bool Removal(const std::string& devnode, std::optional<std::string_view> capabilities);

private:
    bool IsCapture(const std::string& devnode, std::optional<std::string_view> capabilities);

    NodeQuery FQuery;
    std::set<std::string> FOthers; // nodes known not to capture
};

} // namespace lensorva::v4l2
