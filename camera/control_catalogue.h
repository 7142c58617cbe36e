// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/camera_controls.h"

#include <QString>

#include <array>

namespace lensorva {

// The hardware controls the program knows. An entry's index is the device's property
// id, the row of the control panel and the tag of that row's slider and box.
inline constexpr std::array<const char*, VideoProcAmpPropertyCount> VideoProcAmpNames = {
    "VideoProcAmp_Brightness",  "VideoProcAmp_Contrast",     "VideoProcAmp_Hue",
    "VideoProcAmp_Saturation",  "VideoProcAmp_Sharpness",    "VideoProcAmp_Gamma",
    "VideoProcAmp_ColorEnable", "VideoProcAmp_WhiteBalance", "VideoProcAmp_BacklightCompensation",
    "VideoProcAmp_Gain"};

inline constexpr std::array<const char*, CameraControlPropertyCount> CameraControlNames = {
    "CameraControl_Pan",      "CameraControl_Tilt", "CameraControl_Roll", "CameraControl_Zoom",
    "CameraControl_Exposure", "CameraControl_Iris", "CameraControl_Focus"};

// The caption of a row's label: the part of the name after its first "_" (at most 100
// characters; the whole name when it has none).
QString ControlShortName(const QString& name);
// The row's name as the operator reads it: the short name, in words where the
// language has them ("Backlight compensation" in English).
QString ControlDisplayName(const QString& name);
// The value as the row shows it beside its slider, with the control's unit where the
// catalogue gives it one: white balance in kelvin, pan, tilt and roll in degrees,
// exposure in seconds (its values are powers of two).
QString ControlValueText(const QString& name, int value);

// Lines of the parameter list.
QString ControlListHeader();
QString ControlRangeText(const QString& name, const ControlRange& range);
QString ControlNotSupportedText(const QString& name);

// Texts of the status bar's third panel.
QString VideoProcAmpValueStatus(const QString& name, int value);
QString CameraControlValueStatus(const QString& name, int value);
QString AutoModeStatus(const QString& name, bool automatic);

// The flag of a control write for the state of its auto box.
inline int32_t ControlWriteFlags(bool automatic)
{
    return automatic ? ControlFlagAuto : ControlFlagManual;
}

// Moves `position` to the nearest multiple of `step`, halves to the even multiple.
// A step of 0 leaves the position as it is (a device may report one; dividing by it
// would fail, and the write must still go out).
int SnapToStep(int position, int step);

// Shown when the device has no settings of its own to offer in a dialog.
QString NoPropertyPagesMessage();

} // namespace lensorva
