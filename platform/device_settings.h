// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/camera_controls.h"

#include <memory>
#include <string>
#include <vector>

namespace lensorva {

class ICameraBackend;

// The outcome of one control write: the device's reason when it refuses.
struct ControlWriteResult {
    ControlWriteResult(bool accepted, std::string reason = {}) : ok(accepted), error(std::move(reason)) { }
    bool ok;
    std::string error; // the system's text ("Permission denied ..."), empty when none is known
};

// The controls of one device for the settings dialog, bound to that device for
// its whole life: a camera plugged in or out meanwhile never receives its values.
class IDeviceSettings {
public:
    virtual ~IDeviceSettings() = default;
    // Every control with its current value.
    virtual std::vector<DeviceControlInfo> Controls() = 0;
    virtual ControlWriteResult Set(unsigned id, long long value) = 0;
    // Controls the device changed by itself (or another program did) since the
    // last call, with their new value and state; empty when none.
    virtual std::vector<DeviceControlInfo> TakeChanges() { return {}; }
};

// Settings that address the camera at `index` of `backend` on every call, for
// backends whose positions never drift (simulated cameras).
std::unique_ptr<IDeviceSettings> IndexedDeviceSettings(ICameraBackend& backend, int index);

} // namespace lensorva
