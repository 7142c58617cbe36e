// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "camera/control_values.h"
#include "platform/camera_controls.h"

#include <QString>

#include <span>
#include <vector>

class QCheckBox;
class QLabel;
class QListWidget;
class QObject;
class QSlider;
class QWidget;

namespace lensorva {

// Geometry of the control panel, in pixels of the side panel.
inline constexpr int kVideoProcAmpColumnLeft = 10;
inline constexpr int kCameraControlColumnLeft = 300;
inline constexpr int kControlRowTop = 80;
inline constexpr int kControlRowPitch = 66;
inline constexpr int kControlSliderWidth = 240;
// The value stands beside the slider, at the right end of the slider's designed width.
inline constexpr int kControlValueWidth = 64;
inline constexpr int kControlValueGap = 4;
inline constexpr int kControlSliderHeight = 35;
inline constexpr int kControlBoxWidth = 15;
inline constexpr int kControlLabelHeight = 24;

struct ControlRow {
    QSlider* slider = nullptr;
    QCheckBox* box = nullptr;
    QLabel* label = nullptr;
    QLabel* value = nullptr;
};

// Creates row `row` of the column at `columnLeft` in `panel`: the slider, then the
// auto box, then the label with the name of `name`, then the value beside the slider.
// The slider's hint is `name`; slider and box carry `row` as their tag and the
// control's name for screen readers.
ControlRow CreateControlRow(QWidget* panel, int columnLeft, int row, const QString& name);

// Where a row stands in the panel: column 0 (left) or 1, and its place from the top.
struct ControlRowPlace {
    bool visible = true;
    int column = 0;
    int slot = 0;
    bool operator==(const ControlRowPlace&) const = default;
};

// Places the rows of both groups (video processing first, then camera control) by
// whether the camera supports each. Shown all (`showUnsupported`, or nothing is
// unsupported): each group in its own column at its catalogue place. Otherwise only the
// supported rows, in catalogue order, top down: the left column takes the video
// processing rows up to the length of the longer of 7 rows and half of them all, the
// rest go on in the right column. So 12 or fewer rows need at most 7 places a column.
std::vector<ControlRowPlace> PlaceControlRows(std::span<const bool> videoProcAmpSupported,
                                              std::span<const bool> cameraControlSupported, bool showUnsupported);

// Moves a row's widgets to `place` of its panel (column lefts as designed).
void MoveControlRow(const ControlRow& row, const ControlRowPlace& place);
// The bottom of the lowest of `places` that is shown.
int ControlRowsBottom(std::span<const ControlRowPlace> places);

// Whether the bound camera lacks the row's control (set by LoadControlGroup).
bool IsUnsupportedRow(const QSlider* slider);
void MarkUnsupportedRow(QSlider* slider, bool unsupported);
// The row that a slider or box of the panel carries as its tag.
int RowTag(const QObject* sender);

// Whether the widget itself is enabled, whatever its parents are.
bool IsOwnEnabled(const QWidget* widget);

// Lists the controls of one group in `list` and shows in each row what the device holds
// now (value and mode), without raising the rows' handlers: binding a camera writes nothing.
void LoadControlGroup(IControlInterface& group, std::span<const char* const> names, std::span<QSlider* const> sliders,
                      std::span<QCheckBox* const> boxes, QListWidget* list);

// Shows the given states in the rows of the controls the group offers, without raising
// the rows' handlers (the device holds them already).
void ShowControlStates(IControlInterface& group, std::span<const std::optional<KeptControl>> states,
                       std::span<QSlider* const> sliders, std::span<QCheckBox* const> boxes);

// Puts every control of the group whose range can be read back to its default: auto
// mode where the control offers both modes, manual otherwise. One write per control;
// the rows follow without raising their handlers.
void ResetControlGroup(IControlInterface& group, std::span<QSlider* const> sliders, std::span<QCheckBox* const> boxes);

} // namespace lensorva
