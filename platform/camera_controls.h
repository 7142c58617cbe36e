// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lensorva {

// Flags of a control write and of a control's capabilities.
enum ControlFlags : int32_t { ControlFlagAuto = 1, ControlFlagManual = 2 };

// Property ids of the two control groups, in the order the devices number them.
enum VideoProcAmpProperty : int {
    VideoProcAmp_Brightness,
    VideoProcAmp_Contrast,
    VideoProcAmp_Hue,
    VideoProcAmp_Saturation,
    VideoProcAmp_Sharpness,
    VideoProcAmp_Gamma,
    VideoProcAmp_ColorEnable,
    VideoProcAmp_WhiteBalance,
    VideoProcAmp_BacklightCompensation,
    VideoProcAmp_Gain,
    VideoProcAmpPropertyCount
};

enum CameraControlProperty : int {
    CameraControl_Pan,
    CameraControl_Tilt,
    CameraControl_Roll,
    CameraControl_Zoom,
    CameraControl_Exposure,
    CameraControl_Iris,
    CameraControl_Focus,
    CameraControlPropertyCount
};

struct ControlRange {
    int32_t Min = 0;
    int32_t Max = 0;
    int32_t SteppingDelta = 0;
    int32_t Default = 0;
    int32_t CapsFlags = 0;

    bool operator==(const ControlRange&) const = default;
};

// What a control holds on the device now: its value and its mode (ControlFlagAuto or
// ControlFlagManual).
struct ControlState {
    int32_t Value = 0;
    int32_t Flags = ControlFlagManual;

    bool operator==(const ControlState&) const = default;
};

// One control group of a device (video processing or camera control), addressed
// by the catalogue's property ids.
class IControlInterface {
public:
    virtual ~IControlInterface() = default;
    // nullopt: the device does not support the control.
    virtual std::optional<ControlRange> GetRange(int property) = 0;
    // Fire-and-forget like the hardware: false only tells the caller it failed.
    virtual bool Set(int property, int32_t value, int32_t flags) = 0;
    // The value and mode the device holds now; nullopt when they cannot be read.
    virtual std::optional<ControlState> Get(int property)
    {
        (void)property;
        return std::nullopt;
    }
    // False once the device has gone (unplugged): writes can no longer reach it.
    virtual bool Connected() { return true; }
};

// A control of the device's own settings dialog.
struct DeviceControlInfo {
    enum class Kind { Integer, Boolean, Menu, Button };
    unsigned id = 0;
    std::string name;
    Kind kind = Kind::Integer;
    long long minimum = 0;
    long long maximum = 0;
    long long step = 1;
    long long defaultValue = 0;
    long long value = 0;
    // Inactive: the device ignores the control for now (for example a value while its
    // auto mode is on); read-only: it cannot be written at all. Both are shown greyed.
    bool inactive = false;
    bool readOnly = false;
    // Menu entries: the value to write and its text.
    std::vector<std::pair<long long, std::string>> menuItems;
};

} // namespace lensorva
