// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace lensorva {

// The control panel as the camera list keeps it bound to the selected camera.
class IBoundControls {
public:
    virtual ~IBoundControls() = default;
    // Binds the controls of the camera at `CameraIndex` of the list (-1: none) and shows them.
    virtual void LoadCameraControls(int CameraIndex) = 0;
    // The stable id of the bound camera (see ICameraBackend::cameraId); empty: none.
    virtual const std::string& BoundCameraId() const = 0;
    // The bound camera is now at another position of the camera list.
    virtual void CameraMoved(int CameraIndex) = 0;
};

} // namespace lensorva
