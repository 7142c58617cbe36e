#pragma once

#include "camera/control_values.h"
#include "platform/camera_controls.h"

#include <QString>

#include <span>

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
inline constexpr int kControlSliderHeight = 35;
inline constexpr int kControlBoxWidth = 15;
inline constexpr int kControlLabelHeight = 24;

struct ControlRow {
    QSlider* slider = nullptr;
    QCheckBox* box = nullptr;
    QLabel* label = nullptr;
};

// Creates row `row` of the column at `columnLeft` in `panel`: the slider, then the
// auto box, then the label with the short name of `name`. The slider's hint is `name`;
// slider and box carry `row` as their tag.
ControlRow CreateControlRow(QWidget* panel, int columnLeft, int row, const QString& name);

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
