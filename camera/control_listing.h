// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/camera_controls.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace lensorva {

class ICameraBackend;
class IControlInterface;

// One control of a camera as a script sees it, read from the device when listed.
struct ListedControl {
    QString name; // the catalogue name, or the device's own name for its other controls
    DeviceControlInfo::Kind kind = DeviceControlInfo::Kind::Integer;
    long long minimum = 0;
    long long maximum = 0;
    long long step = 1;
    long long defaultValue = 0;
    std::optional<long long> value; // nullopt: the device did not answer
    std::optional<bool> automatic;  // nullopt: the control has no auto mode
    bool inactive = false;
    std::vector<std::pair<long long, QString>> menu;
    // A catalogue row in other units than the device's (exposure, pan, tilt): the device's
    // own control and its value.
    struct DeviceForm {
        QString name;
        long long value = 0;
    };
    std::optional<DeviceForm> device;
};

// The camera at `camera` of `backend` with its two bound groups (null: the camera lacks one).
struct BoundControls {
    int camera = -1;
    const std::shared_ptr<IControlInterface>& videoProcAmp;
    const std::shared_ptr<IControlInterface>& cameraControl;
};

// The catalogue rows the camera supports, in catalogue order (video processing, then camera
// control), then the device's controls that no catalogue row stands for, as the device lists them.
std::vector<ListedControl> ListControls(ICameraBackend& backend, const BoundControls& bound);

} // namespace lensorva
