// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "camera/control_catalogue.h"
#include "platform/camera_controls.h"

#include <array>
#include <memory>
#include <string>

class QCheckBox;
class QLabel;
class QSlider;

namespace lensorva {

// The rows of the control panel; row i belongs to catalogue index i of its group.
struct ControlRows {
    std::array<QSlider*, VideoProcAmpPropertyCount> videoProcAmpSliders{};
    std::array<QCheckBox*, VideoProcAmpPropertyCount> videoProcAmpBoxes{};
    std::array<QLabel*, VideoProcAmpPropertyCount> videoProcAmpLabels{};
    std::array<QSlider*, CameraControlPropertyCount> cameraControlSliders{};
    std::array<QCheckBox*, CameraControlPropertyCount> cameraControlBoxes{};
    std::array<QLabel*, CameraControlPropertyCount> cameraControlLabels{};
    // The values beside the sliders.
    std::array<QLabel*, VideoProcAmpPropertyCount> videoProcAmpValues{};
    std::array<QLabel*, CameraControlPropertyCount> cameraControlValues{};
};

// The camera whose controls the panel is bound to, and its two control groups.
struct ControlBinding {
    int camera = -1;      // -1: none; its position in the camera list
    std::string cameraId; // what the binding follows when the list changes
    std::shared_ptr<IControlInterface> videoProcAmp;
    std::shared_ptr<IControlInterface> cameraControl;
};

} // namespace lensorva
