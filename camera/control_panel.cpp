// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera/control_panel.h"

#include "camera/control_catalogue.h"
#include "camera/control_track_bar.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>

namespace lensorva {

namespace {

// Only ranges whose CapsFlags equal exactly both flags count as offering the choice. A single mode
// or any extra bit does not.
constexpr int32_t kBothModes = ControlFlagAuto | ControlFlagManual;
// The property every tagged object of the window carries its tag in.
constexpr const char* kTagProperty = "Tag";
// Set by MarkUnsupportedRow and read by IsUnsupportedRow. A slider never marked reads false.
constexpr const char* kUnsupportedProperty = "UnsupportedControl";
// In packed placement the left column takes at least this many rows, when the video processing
// group has that many supported.
constexpr int kRightColumnRows = 7;

// Greys a row's label and auto box with its slider, so that a control the camera
// lacks does not look like one sitting at its minimum.
class RowGreying : public QObject {
public:
    // The filter is parented to the slider, so it is deleted with it.
    RowGreying(QSlider* slider, QCheckBox* box, QLabel* label)
        : QObject(slider), FSlider(slider), FBox(box), FLabel(label)
    {
        slider->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // EnabledChange also fires when a parent changes. IsOwnEnabled looks only at the slider's
        // own setting, so disabling the whole panel leaves the label's own state alone.
        if (watched == FSlider && event->type() == QEvent::EnabledChange) {
            const bool enabled = IsOwnEnabled(FSlider);
            FLabel->setEnabled(enabled);
            // The box is enabled only by whoever knows the control offers both modes.
            if (!enabled)
                FBox->setEnabled(false);
        }
        // Returning false lets the slider still handle the event.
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
    ControlRow result;

    // The translated name is for display and accessibility. Object names and the tooltip keep the
    // catalogue name.
    const QString shownName = ControlDisplayName(name);

    auto* slider = new TControlTrackBar(panel);
    slider->setObjectName(QStringLiteral("TrackBar_%1").arg(name));
    slider->setToolTip(name);
    // RowTag reads this back from a signal's sender, to tell which row's slider or box changed.
    slider->setProperty(kTagProperty, row);
    // Tab reaches every row, also under styles whose sliders take no focus by Tab.
    slider->setFocusPolicy(Qt::StrongFocus);
    slider->setAccessibleName(shownName);
    result.slider = slider;

    auto* box = new QCheckBox(panel);
    box->setObjectName(QStringLiteral("Checkbox_%1").arg(name));
    box->setProperty(kTagProperty, row);
    box->setFocusPolicy(Qt::StrongFocus);
    box->setAccessibleName(QCoreApplication::translate("ControlPanel", "%1 auto").arg(shownName));
    result.box = box;

    auto* label = new QLabel(shownName, panel);
    label->setObjectName(QStringLiteral("Label_%1").arg(name));
    label->setAlignment(Qt::AlignCenter);
    result.label = label;

    auto* value = new QLabel(panel);
    value->setObjectName(QStringLiteral("Value_%1").arg(name));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    result.value = value;
    // The lambda copies name, so the value text still works after this call returns.
    slider->ShowValueIn(value, [name](int shown) { return ControlValueText(name, shown); });

    // The row starts visible at slot row, in column 0 when columnLeft is the video processing
    // column's edge and in column 1 otherwise.
    MoveControlRow(result, {true, columnLeft == kVideoProcAmpColumnLeft ? 0 : 1, row});
    // The greying object is owned by its slider, and no pointer to it is kept.
    new RowGreying(slider, box, label);
    return result;
}

std::vector<ControlRowPlace> PlaceControlRows(std::span<const bool> videoProcAmpSupported,
                                              std::span<const bool> cameraControlSupported, bool showUnsupported)
{
    std::vector<ControlRowPlace> places;
    const auto supported = [](std::span<const bool> rows) {
        return static_cast<int>(std::count(rows.begin(), rows.end(), true));
    };
    const int videoProcAmpCount = supported(videoProcAmpSupported);
    const int count = videoProcAmpCount + supported(cameraControlSupported);
    // Showing every row in its catalogue slot is used when unsupported rows are wanted or when
    // none are missing, so that no gaps appear.
    const bool showAll =
        showUnsupported || count == static_cast<int>(videoProcAmpSupported.size() + cameraControlSupported.size());
    if (showAll) {
        for (size_t i = 0; i < videoProcAmpSupported.size(); ++i)
            places.push_back({true, 0, static_cast<int>(i)});
        for (size_t i = 0; i < cameraControlSupported.size(); ++i)
            places.push_back({true, 1, static_cast<int>(i)});
        return places;
    }
    // Example: 8 supported video rows and 4 camera rows give a count of 12 and (12+1)/2 = 6,
    // raised to 7 and capped at 8, so 7 left rows. The eighth video row goes to column 1 slot 0,
    // and the camera rows to slots 1 to 4.
    const int leftRows = std::min(videoProcAmpCount, std::max(kRightColumnRows, (count + 1) / 2));
    int next = 0;
    const auto place = [&](bool isSupported) {
        if (!isSupported) {
            // Unsupported rows are hidden, and their column and slot go unused.
            places.push_back({false, 0, 0});
            return;
        }
        places.push_back(next < leftRows ? ControlRowPlace{true, 0, next} : ControlRowPlace{true, 1, next - leftRows});
        ++next;
    };
    for (const bool isSupported : videoProcAmpSupported)
        place(isSupported);
    for (const bool isSupported : cameraControlSupported)
        place(isSupported);
    return places;
}

void MoveControlRow(const ControlRow& row, const ControlRowPlace& place)
{
    const int left = place.column == 0 ? kVideoProcAmpColumnLeft : kCameraControlColumnLeft;
    const int top = kControlRowTop + kControlRowPitch * place.slot;
    // The slider leaves the right part of the row width to the value label.
    row.slider->setGeometry(left, top, kControlSliderWidth - kControlValueWidth, kControlSliderHeight);
    // A small gap before the box, so that "4600 K" does not run into it.
    row.value->setGeometry(left + kControlSliderWidth - kControlValueWidth, top, kControlValueWidth - kControlValueGap,
                           kControlSliderHeight);
    row.box->setGeometry(left + kControlSliderWidth, top, kControlBoxWidth, kControlSliderHeight);
    // The label sits directly above the slider and spans the slider, value and box width.
    row.label->setGeometry(left, top - kControlLabelHeight, kControlSliderWidth, kControlLabelHeight);
    // All four widgets follow the one visibility flag.
    for (QWidget* widget : {static_cast<QWidget*>(row.slider), static_cast<QWidget*>(row.value),
                            static_cast<QWidget*>(row.box), static_cast<QWidget*>(row.label)})
        widget->setVisible(place.visible);
}

int ControlRowsBottom(std::span<const ControlRowPlace> places)
{
    int rows = 0;
    for (const ControlRowPlace& place : places)
        if (place.visible)
            rows = std::max(rows, place.slot + 1);
    // This returns the bottom edge of the lowest visible slider. Example: visible slots up to 2
    // give top + 2 pitches + slider height. With nothing visible it is just the first row's top.
    return rows == 0 ? kControlRowTop : kControlRowTop + kControlRowPitch * (rows - 1) + kControlSliderHeight;
}

bool IsUnsupportedRow(const QSlider* slider)
{
    return slider->property(kUnsupportedProperty).toBool();
}

void MarkUnsupportedRow(QSlider* slider, bool unsupported)
{
    slider->setProperty(kUnsupportedProperty, unsupported);
}

int RowTag(const QObject* sender)
{
    // A null sender, as in a direct call, reads as tag 0, the first row.
    return sender ? sender->property(kTagProperty).toInt() : 0;
}

bool IsOwnEnabled(const QWidget* widget)
{
    // WA_ForceDisabled is set by setEnabled(false) on this widget itself, not by a disabled
    // parent.
    return !widget->testAttribute(Qt::WA_ForceDisabled);
}

namespace {

// A row showing what the device holds: range from the device, value and mode as given,
// without raising the row's handlers. The box offers the mode only where the control
// has both.
void ShowState(QSlider* slider, QCheckBox* box, const ControlRange& range, const KeptControl& state)
{
    // Signals are blocked so that setting the range and value does not run the handlers, which
    // would write back to the device.
    const QSignalBlocker blockSlider(slider);
    const QSignalBlocker blockBox(box);
    slider->setMinimum(range.Min);
    slider->setMaximum(range.Max);
    SetTrackBarStep(slider, range.SteppingDelta);
    SetShownValue(slider, state.value);
    slider->setToolTip(QString::number(slider->value()));
    const bool bothModes = range.CapsFlags == kBothModes;
    box->setEnabled(bothModes);
    box->setChecked(bothModes && state.automatic);
    // This re-enables a slider that an earlier load disabled as unsupported. Greying then follows
    // through RowGreying.
    slider->setEnabled(true);
}

// What the device holds for a control; a device that cannot say is taken to hold its
// default, automatic where it offers both modes (what a device comes up with).
KeptControl HeldState(IControlInterface& group, int property, const ControlRange& range)
{
    // The state's value and mode are used when the device answers. The default is used only when
    // it does not.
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
        // The mark is refreshed on every load, so a row unsupported on one camera loses it on a
        // camera that has the control.
        MarkUnsupportedRow(sliders[i], !range);
        // The row stays in place, disabled, and its list line says the control is not supported.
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
        // A reset chooses auto wherever both modes are offered and manual otherwise.
        const bool automatic = range->CapsFlags == kBothModes;
        SetShownValue(sliders[i], range->Default);
        // The box is changed only when it differs, with signals blocked so its handler writes
        // nothing before the single write below.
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
    // The loop stops at the shorter of states and sliders. An absent state or an unreadable range
    // leaves that row as it was.
    for (size_t i = 0; i < states.size() && i < sliders.size(); ++i) {
        if (!states[i])
            continue;
        if (const auto range = group.GetRange(static_cast<int>(i)))
            ShowState(sliders[i], boxes[i], *range, *states[i]);
    }
}

} // namespace lensorva
