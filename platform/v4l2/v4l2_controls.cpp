// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/v4l2/v4l2_controls.h"

#include "platform/v4l2/v4l2_io.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <linux/videodev2.h>

namespace lensorva::v4l2 {

namespace {

// Indexed by video proc amp property. A zero valueId marks an entry V4L2 cannot offer.
constexpr std::array<ControlMapping, VideoProcAmpPropertyCount> kVideoProcAmp = {{
    {V4L2_CID_BRIGHTNESS, V4L2_CID_AUTOBRIGHTNESS, ControlUnit::Same},
    {V4L2_CID_CONTRAST, 0, ControlUnit::Same},
    {V4L2_CID_HUE, V4L2_CID_HUE_AUTO, ControlUnit::Same},
    {V4L2_CID_SATURATION, 0, ControlUnit::Same},
    {V4L2_CID_SHARPNESS, 0, ControlUnit::Same},
    {V4L2_CID_GAMMA, 0, ControlUnit::Same},
    {0, 0, ControlUnit::Same}, // colour enable: V4L2 has no such control
    {V4L2_CID_WHITE_BALANCE_TEMPERATURE, V4L2_CID_AUTO_WHITE_BALANCE, ControlUnit::Same},
    {V4L2_CID_BACKLIGHT_COMPENSATION, 0, ControlUnit::Same},
    {V4L2_CID_GAIN, V4L2_CID_AUTOGAIN, ControlUnit::Same},
}};

// Indexed by camera control property. Only exposure has a non-Same unit besides pan and tilt.
constexpr std::array<ControlMapping, CameraControlPropertyCount> kCameraControl = {{
    {V4L2_CID_PAN_ABSOLUTE, 0, ControlUnit::Degrees},
    {V4L2_CID_TILT_ABSOLUTE, 0, ControlUnit::Degrees},
    {0, 0, ControlUnit::Same}, // roll: V4L2 has no absolute roll
    {V4L2_CID_ZOOM_ABSOLUTE, 0, ControlUnit::Same},
    {V4L2_CID_EXPOSURE_ABSOLUTE, V4L2_CID_EXPOSURE_AUTO, ControlUnit::Log2Seconds},
    {V4L2_CID_IRIS_ABSOLUTE, 0, ControlUnit::Same},
    {V4L2_CID_FOCUS_ABSOLUTE, V4L2_CID_FOCUS_AUTO, ControlUnit::Same},
}};

constexpr int kUnitsPerSecond = 10000; // V4L2 exposure: 100 µs units
constexpr int kArcSecondsPerDegree = 3600;
// Powers of two of a second that the conversion considers: far beyond any exposure.
constexpr int kLowestPower = -40;
constexpr int kHighestPower = 40;

// C++ division truncates toward zero. A nonzero remainder with opposite signs moves the quotient
// down one: -7/2 gives -3, which becomes -4.
long long FloorDiv(long long a, long long b)
{
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// ceil(a/b) = -floor(-a/b): CeilDiv(7, 2) = -FloorDiv(-7, 2) = 4.
long long CeilDiv(long long a, long long b)
{
    return -FloorDiv(-a, b);
}

// Nearest, halves away from zero.
long long RoundDiv(long long a, long long b)
{
    // Assumes b > 0. RoundDiv(5400, 3600) = (5400 + 1800) / 3600 = 2, and RoundDiv(-5400, 3600) =
    // -2.
    return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b);
}

// Clamping happens in long long, so the narrowing cast sees only a value inside the int32 bounds
// it was given.
int32_t ClampToInt32(long long value, long long low, long long high)
{
    return static_cast<int32_t>(std::clamp(value, low, high));
}

int Log2SecondsNearest(int32_t units)
{
    // Units below 1 count as 1, which keeps log2 finite. Example: 333 units = 0.0333 s, log2 ≈
    // -4.91, which rounds to -5.
    const double seconds = static_cast<double>(std::max(units, 1)) / kUnitsPerSecond;
    return static_cast<int>(std::clamp<long>(std::lround(std::log2(seconds)), kLowestPower, kHighestPower));
}

// The range [low, high] of catalogue values and the default, made consistent: a range
// too narrow to hold one whole unit shrinks to the default alone.
ControlRange MakeRange(long long low, long long high, long long step, long long def)
{
    ControlRange range;
    // Example: a device range of 100..3000 arc seconds gives degrees CeilDiv = 1 and FloorDiv = 0.
    // That range is empty, so min and max both become the default.
    if (low > high)
        low = high = def;
    range.Min = static_cast<int32_t>(low);
    range.Max = static_cast<int32_t>(high);
    range.SteppingDelta = static_cast<int32_t>(step);
    // The default is clamped so it can never lie outside the range just set.
    range.Default = static_cast<int32_t>(std::clamp(def, low, high));
    return range;
}

// Whether the auto control's value leaves the catalogue control's value to the device.
// Shutter priority leaves the exposure time to the operator: manual for this control.
bool IsAutomaticMode(const ControlMapping& mapping, int32_t mode)
{
    // The exposure auto control is a menu. Only full auto and aperture priority leave the exposure
    // time to the device.
    if (mapping.autoId == V4L2_CID_EXPOSURE_AUTO)
        return mode == V4L2_EXPOSURE_AUTO || mode == V4L2_EXPOSURE_APERTURE_PRIORITY;
    // Other auto switches are booleans: any nonzero value means on.
    return mode != 0;
}

// Only these types are treated as one plain int32 value. Buttons, class headers, 64-bit, string
// and compound controls are left out.
bool IsValueType(uint32_t type)
{
    return type == V4L2_CTRL_TYPE_INTEGER || type == V4L2_CTRL_TYPE_BOOLEAN || type == V4L2_CTRL_TYPE_MENU ||
           type == V4L2_CTRL_TYPE_INTEGER_MENU;
}

} // namespace

std::optional<ControlMapping> MappingOf(ControlGroupKind group, int property)
{
    // Rejected before the cast, where a negative value would wrap to a huge size_t.
    if (property < 0)
        return std::nullopt;
    const auto index = static_cast<size_t>(property);
    // Any group other than VideoProcAmp reads the camera control table.
    if (group == ControlGroupKind::VideoProcAmp)
        return index < kVideoProcAmp.size() ? std::optional(kVideoProcAmp[index]) : std::nullopt;
    return index < kCameraControl.size() ? std::optional(kCameraControl[index]) : std::nullopt;
}

ControlRange ConvertRange(ControlUnit unit, const Device::Control& control)
{
    switch (unit) {
    case ControlUnit::Same:
        // CapsFlags is left 0; GetRange fills it in.
        return {control.minimum, control.maximum, control.step, control.defaultValue, 0};
    case ControlUnit::Degrees:
        // Min is rounded up and max rounded down, so every offered degree exists on the device. A
        // step under half a degree still becomes 1.
        return MakeRange(CeilDiv(control.minimum, kArcSecondsPerDegree),
                         FloorDiv(control.maximum, kArcSecondsPerDegree),
                         std::max<long long>(1, RoundDiv(control.step, kArcSecondsPerDegree)),
                         RoundDiv(control.defaultValue, kArcSecondsPerDegree));
    case ControlUnit::Log2Seconds: {
        // Exact comparisons: 10000 * 2^e is a whole number of units times a power of two.
        int low = kHighestPower + 1;
        int high = kLowestPower - 1;
        for (int power = kLowestPower; power <= kHighestPower; ++power) {
            // units = 10000 × 2^power; power -5 gives 312.5.
            const double units = std::ldexp(static_cast<double>(kUnitsPerSecond), power);
            if (units >= std::max(control.minimum, 1) && power < low)
                low = power;
            // Example: device range 3..2047 units. 2^-12 gives 2.44 (too small) and 2^-11 gives
            // 4.88, so low = -11. 2^-3 gives 1250 and 2^-2 gives 2500, so high = -3.
            if (units <= control.maximum)
                high = power;
        }
        return MakeRange(low, high, 1, Log2SecondsNearest(control.defaultValue));
    }
    }
    // Reached only for a ControlUnit outside the three named values.
    return {};
}

int32_t ToDeviceValue(ControlUnit unit, int32_t value, const Device::Control& control)
{
    switch (unit) {
    case ControlUnit::Same:
        return value;
    case ControlUnit::Degrees:
        // Multiplied in long long, because degrees × 3600 exceeds int32 above about 596523
        // degrees. The result is then clamped to the device range.
        return ClampToInt32(static_cast<long long>(value) * kArcSecondsPerDegree, control.minimum, control.maximum);
    case ControlUnit::Log2Seconds: {
        const int power = std::clamp(value, kLowestPower, kHighestPower);
        // Example: power -5 gives 312.5, and llround rounds that half away from zero to 313,
        // before the clamp to the device range.
        return ClampToInt32(std::llround(std::ldexp(static_cast<double>(kUnitsPerSecond), power)), control.minimum,
                            control.maximum);
    }
    }
    return value;
}

int32_t ToCatalogueValue(ControlUnit unit, int32_t value)
{
    switch (unit) {
    case ControlUnit::Same:
        return value;
    case ControlUnit::Degrees:
        // Example: 5400 arc seconds is 1.5 degrees, which rounds to 2.
        return static_cast<int32_t>(RoundDiv(value, kArcSecondsPerDegree));
    case ControlUnit::Log2Seconds:
        return Log2SecondsNearest(value);
    }
    return value;
}

ControlGroup::ControlGroup(std::shared_ptr<IIo> io, std::shared_ptr<Device> device, ControlGroupKind group)
    : FIo(std::move(io)), FDevice(std::move(device)), FGroup(group)
{
}

// Queries the device on every call. Returns nullopt for id 0, an unknown id, a non-value type, or
// a disabled or read-only control.
std::optional<Device::Control> ControlGroup::UsableControl(uint32_t id)
{
    if (id == 0)
        return std::nullopt;
    auto control = FDevice->QueryControl(id);
    if (!control || !IsValueType(control->type) ||
        (control->flags & (V4L2_CTRL_FLAG_DISABLED | V4L2_CTRL_FLAG_READ_ONLY)))
        return std::nullopt;
    return control;
}

std::optional<ControlRange> ControlGroup::GetRange(int property)
{
    const auto mapping = MappingOf(FGroup, property);
    if (!mapping)
        return std::nullopt;
    const auto control = UsableControl(mapping->valueId);
    if (!control)
        return std::nullopt;
    ControlRange range = ConvertRange(mapping->unit, *control);
    // Auto is offered only when AutoValue finds a mode that can switch it on.
    range.CapsFlags = AutoValue(*mapping) ? ControlFlagAuto | ControlFlagManual : ControlFlagManual;
    return range;
}

std::optional<int32_t> ControlGroup::AutoValue(const ControlMapping& mapping)
{
    if (!UsableControl(mapping.autoId))
        return std::nullopt;
    // Non-exposure auto switches are booleans, so 1 turns them on.
    if (mapping.autoId != V4L2_CID_EXPOSURE_AUTO)
        return 1;
    // uvcvideo reports the exposure menu as 0..3 whatever the camera has, and
    // hides the modes it lacks only from the menu query: ask for each. Aperture
    // priority is the webcam's usual automatic mode (exposure time automatic).
    if (FDevice->HasMenuItem(mapping.autoId, V4L2_EXPOSURE_APERTURE_PRIORITY))
        return V4L2_EXPOSURE_APERTURE_PRIORITY;
    // Full auto is the fallback when aperture priority is missing.
    if (FDevice->HasMenuItem(mapping.autoId, V4L2_EXPOSURE_AUTO))
        return V4L2_EXPOSURE_AUTO;
    return std::nullopt;
}

bool ControlGroup::Set(int property, int32_t value, int32_t flags)
{
    const auto mapping = MappingOf(FGroup, property);
    // Entries with no V4L2 control, such as roll or colour enable, cannot be set.
    if (!mapping || mapping->valueId == 0)
        return false;
    const bool exposure = mapping->autoId == V4L2_CID_EXPOSURE_AUTO;
    // Flags must be exactly Auto or exactly Manual; any other combination is refused below.
    if (flags == ControlFlagAuto) {
        const auto on = AutoValue(*mapping);
        // In auto the value argument is not used.
        return on && FDevice->SetControlValue(mapping->autoId, *on);
    }
    if (flags != ControlFlagManual)
        return false;
    const auto control = UsableControl(mapping->valueId);
    if (!control)
        return false;
    // The mode is written only when it is not manual already: one operation, one write,
    // as far as the device lets the value be set on its own.
    if (UsableControl(mapping->autoId)) {
        const auto mode = FDevice->ControlValue(mapping->autoId);
        // When the mode cannot be read, the switch is written anyway; that write's result is not
        // checked.
        if (!mode || IsAutomaticMode(*mapping, *mode))
            FDevice->SetControlValue(mapping->autoId, exposure ? V4L2_EXPOSURE_MANUAL : 0);
    }
    // The value is converted to device units and clamped to the control's range before it is
    // written.
    return FDevice->SetControlValue(mapping->valueId, ToDeviceValue(mapping->unit, value, *control));
}

std::optional<ControlState> ControlGroup::Get(int property)
{
    const auto mapping = MappingOf(FGroup, property);
    if (!mapping || !UsableControl(mapping->valueId))
        return std::nullopt;
    const auto value = FDevice->ControlValue(mapping->valueId);
    if (!value)
        return std::nullopt;
    // The state starts as manual and becomes auto only when a usable auto mode is on.
    ControlState state{ToCatalogueValue(mapping->unit, *value), ControlFlagManual};
    if (AutoValue(*mapping)) {
        const auto mode = FDevice->ControlValue(mapping->autoId);
        // If the mode of an existing auto switch cannot be read, the whole Get fails.
        if (!mode)
            return std::nullopt;
        if (IsAutomaticMode(*mapping, *mode))
            state.Flags = ControlFlagAuto;
    }
    return state;
}

bool ControlGroup::Connected()
{
    // Any successful VIDIOC_QUERYCAP counts as connected.
    return FDevice->QueryCapabilities().has_value();
}

bool ControlGroup::OffersAny()
{
    const int count = FGroup == ControlGroupKind::VideoProcAmp ? static_cast<int>(VideoProcAmpPropertyCount)
                                                               : static_cast<int>(CameraControlPropertyCount);
    // Stops at the first property that has a usable range.
    for (int property = 0; property < count; ++property)
        if (GetRange(property))
            return true;
    return false;
}

// Walks every control of the node. Disabled controls, unsupported types and menus with no
// queryable item are left out.
std::vector<DeviceControlInfo> ListDeviceControls(Device& device)
{
    std::vector<DeviceControlInfo> result;
    for (const Device::Control& control : device.Controls()) {
        if (control.flags & V4L2_CTRL_FLAG_DISABLED)
            continue;
        DeviceControlInfo info;
        switch (control.type) {
        case V4L2_CTRL_TYPE_INTEGER:
            info.kind = DeviceControlInfo::Kind::Integer;
            break;
        case V4L2_CTRL_TYPE_BOOLEAN:
            info.kind = DeviceControlInfo::Kind::Boolean;
            break;
        case V4L2_CTRL_TYPE_MENU:
        case V4L2_CTRL_TYPE_INTEGER_MENU:
            info.kind = DeviceControlInfo::Kind::Menu;
            info.menuItems = device.MenuItems(control);
            // A menu whose items all fail to query would offer nothing to choose, so it is
            // dropped.
            if (info.menuItems.empty())
                continue;
            break;
        case V4L2_CTRL_TYPE_BUTTON:
            info.kind = DeviceControlInfo::Kind::Button;
            break;
        default:
            continue; // class headers, 64-bit, text and compound controls
        }
        info.id = control.id;
        info.name = control.name;
        info.minimum = control.minimum;
        info.maximum = control.maximum;
        info.step = control.step;
        info.defaultValue = control.defaultValue;
        // The default stands in for a button, a write-only control, or a control whose read fails.
        info.value = control.defaultValue;
        if (info.kind != DeviceControlInfo::Kind::Button && !(control.flags & V4L2_CTRL_FLAG_WRITE_ONLY))
            info.value = device.ControlValue(control.id).value_or(control.defaultValue);
        info.inactive = (control.flags & V4L2_CTRL_FLAG_INACTIVE) != 0;
        // A grabbed control cannot be changed for now (for example while streaming), so it is
        // shown as read-only.
        info.readOnly = (control.flags & (V4L2_CTRL_FLAG_READ_ONLY | V4L2_CTRL_FLAG_GRABBED)) != 0;
        result.push_back(std::move(info));
    }
    return result;
}

} // namespace lensorva::v4l2
