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
    RowGreying(QSlider* slider, QCheckBox* box, QLabel* label) : QObject(slider), slider_(slider), box_(box), label_(label)
    {
        slider->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == slider_ && event->type() == QEvent::EnabledChange) {
            const bool enabled = IsOwnEnabled(slider_);
            label_->setEnabled(enabled);
            // The box is enabled only by whoever knows the control offers both modes.
            if (!enabled)
                box_->setEnabled(false);
        }
        return false;
    }

private:
    QSlider* slider_;
    QCheckBox* box_;
    QLabel* label_;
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

// A row showing a kept value: range from the device, value and mode as kept. The box
// offers the mode only where the control has both, as after a load.
void ShowKept(QSlider* slider, QCheckBox* box, const ControlRange& range, const KeptControl& kept)
{
    const QSignalBlocker blockSlider(slider);
    const QSignalBlocker blockBox(box);
    slider->setMinimum(range.Min);
    slider->setMaximum(range.Max);
    SetTrackBarStep(slider, range.SteppingDelta);
    slider->setValue(kept.value);
    slider->setToolTip(QString::number(slider->value()));
    const bool bothModes = range.CapsFlags == kBothModes;
    box->setEnabled(bothModes);
    box->setChecked(bothModes && kept.automatic);
    slider->setEnabled(true);
}

} // namespace

void LoadControlGroup(IControlInterface& group, std::span<const char* const> names,
                      std::span<QSlider* const> sliders, std::span<QCheckBox* const> boxes,
                      QListWidget* list, std::span<const std::optional<KeptControl>> kept)
{
    for (size_t i = 0; i < names.size(); ++i) {
        const QString name = QString::fromLatin1(names[i]);
        QSlider* slider = sliders[i];
        QCheckBox* box = boxes[i];
        const auto range = group.GetRange(static_cast<int>(i));
        if (!range) {
            list->addItem(ControlNotSupportedText(name));
            slider->setEnabled(false);
            box->setEnabled(false);
            continue;
        }
        list->addItem(ControlRangeText(name, *range));
        if (i < kept.size() && kept[i]) {
            ShowKept(slider, box, *range, *kept[i]);
            continue;
        }
        // Each of these can move the position (clamping), which writes it on the way.
        slider->setMinimum(range->Min);
        slider->setMaximum(range->Max);
        SetTrackBarStep(slider, range->SteppingDelta);
        slider->setValue(range->Default);
        slider->setToolTip(QString::number(range->Default));
        if (range->CapsFlags == kBothModes) {
            box->setEnabled(true);
            box->setChecked(true);
        } else {
            box->setChecked(false);
            box->setEnabled(false);
        }
        slider->setEnabled(true);
    }
}

void ResetControlGroup(IControlInterface& group, std::span<QSlider* const> sliders,
                       std::span<QCheckBox* const> boxes)
{
    for (size_t i = 0; i < sliders.size(); ++i) {
        const int property = static_cast<int>(i);
        const auto range = group.GetRange(property);
        if (!range)
            continue;
        sliders[i]->setValue(range->Default);
        const bool automatic = range->CapsFlags == kBothModes;
        group.Set(property, range->Default, ControlWriteFlags(automatic));
        boxes[i]->setChecked(automatic);
    }
}

void ShowKeptControls(IControlInterface& group, std::span<const std::optional<KeptControl>> kept,
                      std::span<QSlider* const> sliders, std::span<QCheckBox* const> boxes)
{
    for (size_t i = 0; i < kept.size() && i < sliders.size(); ++i) {
        if (!kept[i])
            continue;
        if (const auto range = group.GetRange(static_cast<int>(i)))
            ShowKept(sliders[i], boxes[i], *range, *kept[i]);
    }
}

} // namespace lensorva
