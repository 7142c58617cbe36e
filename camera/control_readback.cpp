// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera/control_readback.h"

#include <QCheckBox>
#include <QSlider>

namespace lensorva {

namespace {

// Reads one property's current state; nullopt when Get fails. The mode counts as automatic only
// when Flags equals ControlFlagAuto exactly, so any other flag value reads as manual.
std::optional<KeptControl> DeviceState(IControlInterface& group, int property)
{
    const auto state = group.Get(property);
    if (!state)
        return std::nullopt;
    return KeptControl{state->Value, state->Flags == ControlFlagAuto};
}

} // namespace

std::vector<std::optional<KeptControl>> ReadControlStates(IControlInterface& group, std::span<QSlider* const> sliders,
                                                          std::span<QCheckBox* const> boxes)
{
    // Sized by the sliders, so any row past the end of `boxes` stays nullopt, like a control the
    // device lacks.
    std::vector<std::optional<KeptControl>> states(sliders.size());
    for (size_t i = 0; i < sliders.size() && i < boxes.size(); ++i) {
        const int property = static_cast<int>(i);
        // A property that reports no range is taken as absent on this device, and its row stays
        // nullopt.
        if (!group.GetRange(property))
            continue;
        states[i] = DeviceState(group, property);
        // The device has the control but its state cannot be read, so the row's own slider
        // position and check box stand in.
        if (!states[i])
            states[i] = KeptControl{sliders[i]->value(), boxes[i]->isChecked()};
    }
    return states;
}

std::vector<std::optional<KeptControl>> ReadKeptControlStates(IControlInterface& group,
                                                              std::span<const std::optional<KeptControl>> kept)
{
    std::vector<std::optional<KeptControl>> states(kept.size());
    for (size_t i = 0; i < kept.size(); ++i) {
        if (!kept[i])
            continue;
        const auto state = DeviceState(group, static_cast<int>(i));
        // The device's state wins. The kept value is used only when the device cannot report one,
        // so such a row is never left empty.
        states[i] = state ? state : kept[i];
    }
    return states;
}

} // namespace lensorva
