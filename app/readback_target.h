// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ipc/readback_target.h"

namespace lensorva {

class ControlPanelController;
class ICameraBackend;
class TCameraComboBox;

// The read-back commands' target, as the window offers it: the camera list and the
// control panel's bound camera, whose values are read from the device.
class WindowReadbackTarget final : public IReadbackTarget {
public:
    WindowReadbackTarget(ICameraBackend& backend, const TCameraComboBox& cameras, const ControlPanelController& panel)
        : FBackend(backend), FCameras(cameras), FPanel(panel)
    {
    }

    std::optional<std::vector<ListedControl>> Controls() override;
    std::vector<ListedCamera> Cameras() override;

private:
    ICameraBackend& FBackend;
    const TCameraComboBox& FCameras;
    const ControlPanelController& FPanel;
};

} // namespace lensorva
