// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "camera/control_values.h"
#include "platform/camera_controls.h"

#include <optional>
#include <span>
#include <vector>

class QCheckBox;
class QSlider;

namespace lensorva {

// What the device holds now for each row of a group, so the panel can show the device
// without writing to it. A control the device lacks is nullopt; one whose state cannot
// be read keeps what its row shows.
std::vector<std::optional<KeptControl>> ReadControlStates(IControlInterface& group, std::span<QSlider* const> sliders,
                                                          std::span<QCheckBox* const> boxes);

// The same, only for the rows that hold a kept value (the others nullopt): after a
// restore the device may hold something else than the file says (a refusal, a value
// another control's mode overrides), and the panel shows the device.
std::vector<std::optional<KeptControl>> ReadKeptControlStates(IControlInterface& group,
                                                              std::span<const std::optional<KeptControl>> kept);

} // namespace lensorva
