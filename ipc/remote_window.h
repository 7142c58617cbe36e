// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace lensorva {

class ILogSink;
class RemoteControl;

// What the window commands act on.
class IWindowTarget {
public:
    virtual ~IWindowTarget() = default;
    // Shows the window (restored when minimized), on top and with the keyboard focus.
    virtual void RaiseWindow() = 0;
};

// `"command": "RAISE"`: brings the window to the front, answered "OK: Window raised".
// A second start of the program sends it to the running one instead of opening a window.
void AddWindowCommands(RemoteControl& remote, IWindowTarget& target, ILogSink& log);

} // namespace lensorva
