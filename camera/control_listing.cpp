// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera/control_listing.h"

#include "camera/control_catalogue.h"
#include "platform/camera_backend.h"

#include <memory>

namespace lensorva {

namespace {

// The device's own control behind a catalogue row (not its auto switch); nullptr when
// the device does not list it.
const DeviceControlInfo* DeviceControlOf(ICameraBackend& backend, const std::vector<DeviceControlInfo>& device,
                                         bool cameraControl, int property)
{
    // Each device control is checked in the device's order. The first one linked to this row that
    // is not its auto switch is returned.
    for (const DeviceControlInfo& control : device) {
        const auto link = backend.CatalogueControl(control.id);
        if (link && link->cameraControl == cameraControl && link->property == property && !link->autoSwitch)
            return &control;
    }
    return nullptr;
}

template <std::size_t N>
void ListGroup(ICameraBackend& backend, const std::vector<DeviceControlInfo>& device,
               const std::shared_ptr<IControlInterface>& group, const std::array<const char*, N>& names,
               bool cameraControl, std::vector<ListedControl>& listed)
{
    // A group the camera lacks gives no rows.
    if (!group)
        return;
    // The property number is the index into names, so rows come out in catalogue order.
    for (int property = 0; property < static_cast<int>(N); ++property) {
        const std::optional<ControlRange> range = group->GetRange(property);
        // A property whose range cannot be read is taken as unsupported and left out of the list.
        if (!range)
            continue;
        ListedControl control;
        control.name = QString::fromLatin1(names[property]);
        control.minimum = range->Min;
        control.maximum = range->Max;
        control.step = range->SteppingDelta;
        control.defaultValue = range->Default;
        const std::optional<ControlState> state = group->Get(property);
        if (state)
            control.value = state->Value;
        // automatic is set only for ranges that claim an auto mode. There an unreadable state
        // leaves it nullopt, which reads the same as having no auto mode.
        if (range->CapsFlags & ControlFlagAuto)
            control.automatic = state ? std::optional<bool>(state->Flags == ControlFlagAuto) : std::nullopt;
        if (const DeviceControlInfo* own = DeviceControlOf(backend, device, cameraControl, property)) {
            // The device decides, also for a row in other units (exposure while its auto mode is on).
            control.inactive = own->inactive;
            // The device form is attached only when the backend marks the link as being in device
            // units.
            if (const auto link = backend.CatalogueControl(own->id); link && link->deviceUnits)
                control.device = ListedControl::DeviceForm{QString::fromStdString(own->name), own->value};
        }
        listed.push_back(std::move(control));
    }
}

ListedControl FromDevice(const DeviceControlInfo& info)
{
    ListedControl control;
    control.name = QString::fromStdString(info.name);
    control.kind = info.kind;
    control.minimum = info.minimum;
    control.maximum = info.maximum;
    control.step = info.step;
    control.defaultValue = info.defaultValue;
    control.value = info.value;
    control.inactive = info.inactive;
    for (const auto& [value, label] : info.menuItems)
        control.menu.emplace_back(value, QString::fromStdString(label));
    return control;
}

} // namespace

std::vector<ListedControl> ListControls(ICameraBackend& backend, const BoundControls& bound)
{
    std::vector<ListedControl> listed;
    // A negative index means no camera is bound, so the list is empty and the backend is not
    // asked.
    if (bound.camera < 0)
        return listed;
    const std::vector<DeviceControlInfo> device = backend.DeviceControls(bound.camera);
    ListGroup(backend, device, bound.videoProcAmp, VideoProcAmpNames, false, listed);
    ListGroup(backend, device, bound.cameraControl, CameraControlNames, true, listed);
    // Device controls that the backend links to a catalogue row, auto switches included, are
    // skipped because the rows above stand for them.
    for (const DeviceControlInfo& info : device)
        if (!backend.CatalogueControl(info.id))
            listed.push_back(FromDevice(info));
    return listed;
}

} // namespace lensorva
