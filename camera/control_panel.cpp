#include "camera/control_panel.h"

#include "camera/control_catalogue.h"
#include "camera/control_track_bar.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QSlider>

namespace lensorva {

namespace {

constexpr int32_t kBothModes = ControlFlagAuto | ControlFlagManual;
// The property every tagged object of the window carries its tag in.
constexpr const char* kTagProperty = "Tag";

// Greys a row's label and auto box with its slider, so that a control the camera
// lacks does not look like one sitting at its minimum.
class RowGreying : public QObject {
public:
    RowGreying(QSlider* slider, QCheckBox* box, QLabel* label)
        : QObject(slider), FSlider(slider), FBox(box), FLabel(label)
    {
        slider->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == FSlider && event->type() == QEvent::EnabledChange) {
            const bool enabled = IsOwnEnabled(FSlider);
            FLabel->setEnabled(enabled);
            // The box is enabled only by whoever knows the control offers both modes.
            if (!enabled)
                FBox->setEnabled(false);
        }
        return false;
    }

private:
    QSlider* FSlider;
    QCheckBox* FBox;
    QLabel* FLabel;
};

} // namespace

ControlRow CreateControlRow(QWidget* panel, int columnLeft, int row, const QString& name)
{
    const int top = kControlRowTop + kControlRowPitch * row;
    ControlRow result;

    auto* slider = new TControlTrackBar(panel);
    slider->setObjectName(QStringLiteral("TrackBar_%1").arg(name));
    slider->setGeometry(columnLeft, top, kControlSliderWidth, kControlSliderHeight);
    slider->setToolTip(name);
    slider->setProperty(kTagProperty, row);
    result.slider = slider;

    auto* box = new QCheckBox(panel);
    box->setObjectName(QStringLiteral("Checkbox_%1").arg(name));
    box->setGeometry(columnLeft + kControlSliderWidth, top, kControlBoxWidth, kControlSliderHeight);
    box->setProperty(kTagProperty, row);
    result.box = box;

    auto* label = new QLabel(ControlShortName(name), panel);
    label->setObjectName(QStringLiteral("Label_%1").arg(name));
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(columnLeft, top - kControlLabelHeight, kControlSliderWidth, kControlLabelHeight);
    result.label = label;
    new RowGreying(slider, box, label);
    return result;
}

int RowTag(const QObject* sender)
{
    return sender ? sender->property(kTagProperty).toInt() : 0;
}

bool IsOwnEnabled(const QWidget* widget)
{
    return !widget->testAttribute(Qt::WA_ForceDisabled);
}

namespace {

// A row showing what the device holds: range from the device, value and mode as given,
// without raising the row's handlers. The box offers the mode only where the control
// has both.
void ShowState(QSlider* slider, QCheckBox* box, const ControlRange& range, const KeptControl& state)
{
    const QSignalBlocker blockSlider(slider);
    const QSignalBlocker blockBox(box);
    slider->setMinimum(range.Min);
    slider->setMaximum(range.Max);
    SetTrackBarStep(slider, range.SteppingDelta);
    slider->setValue(state.value);
    slider->setToolTip(QString::number(slider->value()));
    const bool bothModes = range.CapsFlags == kBothModes;
    box->setEnabled(bothModes);
    box->setChecked(bothModes && state.automatic);
    slider->setEnabled(true);
}

// What the device holds for a control; a device that cannot say is taken to hold its
// default, automatic where it offers both modes (what a device comes up with).
KeptControl HeldState(IControlInterface& group, int property, const ControlRange& range)
{
    if (const auto state = group.Get(property))
        return {state->Value, state->Flags == ControlFlagAuto};
    return {range.Default, range.CapsFlags == kBothModes};
}

} // namespace

void LoadControlGroup(IControlInterface& group, std::span<const char* const> names, std::span<QSlider* const> sliders,
                      std::span<QCheckBox* const> boxes, QListWidget* list)
{
    for (size_t i = 0; i < names.size(); ++i) {
        const QString name = QString::fromLatin1(names[i]);
        const int property = static_cast<int>(i);
        const auto range = group.GetRange(property);
        if (!range) {
            list->addItem(ControlNotSupportedText(name));
            sliders[i]->setEnabled(false);
            boxes[i]->setEnabled(false);
            continue;
        }
        list->addItem(ControlRangeText(name, *range));
        ShowState(sliders[i], boxes[i], *range, HeldState(group, property, *range));
    }
}

void ResetControlGroup(IControlInterface& group, std::span<QSlider* const> sliders, std::span<QCheckBox* const> boxes)
{
    for (size_t i = 0; i < sliders.size(); ++i) {
        const int property = static_cast<int>(i);
        const auto range = group.GetRange(property);
        if (!range)
            continue;
        const bool automatic = range->CapsFlags == kBothModes;
        {
            const QSignalBlocker blockSlider(sliders[i]);
            sliders[i]->setValue(range->Default);
        }
        if (boxes[i]->isChecked() != automatic) {
            const QSignalBlocker blockBox(boxes[i]);
            boxes[i]->setChecked(automatic);
            sliders[i]->setToolTip(QString::number(sliders[i]->value()));
        }
        // The end state in one write: the default, in the mode the reset chooses.
        group.Set(property, range->Default, ControlWriteFlags(automatic));
    }
}

void ShowControlStates(IControlInterface& group, std::span<const std::optional<KeptControl>> states,
                       std::span<QSlider* const> sliders, std::span<QCheckBox* const> boxes)
{
    for (size_t i = 0; i < states.size() && i < sliders.size(); ++i) {
        if (!states[i])
            continue;
        if (const auto range = group.GetRange(static_cast<int>(i)))
            ShowState(sliders[i], boxes[i], *range, *states[i]);
    }
}

} // namespace lensorva
