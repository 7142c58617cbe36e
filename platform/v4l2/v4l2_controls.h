// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/camera_controls.h"
#include "platform/v4l2/v4l2_device.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace lensorva::v4l2 {

class IIo;

// How a catalogue value relates to the V4L2 control's value.
enum class ControlUnit {
    Same,        // unchanged
    Log2Seconds, // catalogue: log2 of seconds; V4L2: units of 100 µs
    Degrees,     // catalogue: degrees; V4L2: arc seconds
};

enum class ControlGroupKind { VideoProcAmp, CameraControl };

// The V4L2 controls behind one catalogue entry.
struct ControlMapping {
    uint32_t valueId = 0; // 0: no V4L2 control stands for the entry
    uint32_t autoId = 0;  // the paired auto switch, 0 when there is none
    ControlUnit unit = ControlUnit::Same;
};

// nullopt for a property id outside the group.
std::optional<ControlMapping> MappingOf(ControlGroupKind group, int property);

// The catalogue range of a V4L2 control: exposure and pan/tilt ranges are converted
// and rounded inwards (never offering a value the device lacks), their step is 1
// degree or one power of two; the default is converted and rounded to the nearest.
ControlRange ConvertRange(ControlUnit unit, const Device::Control& control);
// The V4L2 value of a catalogue value, kept inside the control's range.
int32_t ToDeviceValue(ControlUnit unit, int32_t value, const Device::Control& control);
// The catalogue value nearest to a V4L2 value.
int32_t ToCatalogueValue(ControlUnit unit, int32_t value);

// One control group of an open V4L2 node. Keeps the node open while it is bound.
class ControlGroup final : public IControlInterface {
public:
    ControlGroup(std::shared_ptr<IIo> io, std::shared_ptr<Device> device, ControlGroupKind group);

    std::optional<ControlRange> GetRange(int property) override;
    // Manual: the auto switch off when it is not (a refusal of that is ignored), then the value.
    // Auto: the auto switch on; the value is left to the device.
    bool Set(int property, int32_t value, int32_t flags) override;
    // The value in catalogue units; auto while the paired switch (or, for exposure, a
    // mode that sets the exposure time itself) is on.
    std::optional<ControlState> Get(int property) override;
    // False once the device has gone: the node answers no query any more.
    bool Connected() override;

    // Whether the device offers at least one control of the group.
    bool OffersAny();
    // The open node the group writes through (a watch of its controls shares it).
    const std::shared_ptr<Device>& SharedDevice() const { return FDevice; }
    ControlGroupKind Kind() const { return FGroup; }

private:
    std::optional<Device::Control> UsableControl(uint32_t id);
    // The value that turns the auto mode of `mapping` on; nullopt when the device
    // has no usable auto mode for it.
    std::optional<int32_t> AutoValue(const ControlMapping& mapping);

    std::shared_ptr<IIo> FIo; // outlives the device, which closes through it
    std::shared_ptr<Device> FDevice;
    ControlGroupKind FGroup;
};

// Every control of the node for the settings dialog, with its current value.
std::vector<DeviceControlInfo> ListDeviceControls(Device& device);

} // namespace lensorva::v4l2
