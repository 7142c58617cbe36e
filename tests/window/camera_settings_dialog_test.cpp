// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera/camera_settings_dialog.h"
#include "support/printers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <utility>

namespace lensorva {
namespace {

// Tests the camera settings dialog, which builds one row of widgets per device control and writes
// each change through a writer callback. A fake Device keeps the controls and records every write
// in order. Its writer refuses brightness above 200 and couples auto white balance with the
// temperature's inactive flag, and its reader returns the current controls, which the dialog reads
// back after a refused write. The tests cover how each kind of control is shown, when a write
// happens (at once, when typing ends, or batched while a slider is dragged), and how failures and
// device-side changes reach the widgets and the status text. Control builds one control with step
// 1.
DeviceControlInfo Control(unsigned id, const char* name, DeviceControlInfo::Kind kind, long long min, long long max,
                          long long value)
{
    DeviceControlInfo info;
    info.id = id;
    info.name = name;
    info.kind = kind;
    info.minimum = min;
    info.maximum = max;
    info.step = 1;
    info.value = value;
    return info;
}

// A device of four controls that records each write; it refuses values above 200.
struct Device {
    // Positions matter: the writer reaches the temperature as controls[2], the third control
    // pushed.
    std::vector<DeviceControlInfo> controls;
    // Pairs of id and value in the order they were written, refused writes included.
    std::vector<std::pair<unsigned, long long>> writes;

    Device()
    {
        using Kind = DeviceControlInfo::Kind;
        controls.push_back(Control(1, "Brightness", Kind::Integer, 0, 255, 128));
        controls.push_back(Control(2, "White Balance, Auto", Kind::Boolean, 0, 1, 1));
        controls.push_back(Control(3, "White Balance Temperature", Kind::Integer, 2800, 6500, 4600));
        controls.back().inactive = true; // while auto is on
        controls.push_back(Control(4, "Power Line Frequency", Kind::Menu, 0, 2, 1));
        controls.back().menuItems = {{0, "Disabled"}, {1, "50 Hz"}, {2, "60 Hz"}};
        controls.push_back(Control(5, "Pan, Reset", Kind::Button, 0, 0, 0));
        controls.push_back(Control(6, "Firmware", Kind::Integer, 0, 9, 3));
        controls.back().readOnly = true;
    }

    TCameraSettingsDialog::Writer Writer()
    {
        return [this](unsigned id, long long value) {
            writes.emplace_back(id, value);
            // A refused value is recorded but not stored, so the reader still returns the old one,
            // e.g. 128 after 250 is refused.
            if (value > 200 && id == 1)
                return false;
            for (auto& control : controls)
                if (control.id == id)
                    control.value = value;
            // Turning auto white balance on makes the temperature inactive and turning it off
            // makes it active, the way a camera couples the two.
            if (id == 2)
                controls[2].inactive = value != 0;
            return true;
        };
    }
    TCameraSettingsDialog::Reader Reader()
    {
        // Returns the current controls, including any values the writer changed.
        return [this] { return controls; };
    }
};

TEST(CameraSettingsDialog, ShowsEachKindOfControl)
{
    Device device;
    TCameraSettingsDialog dialog(device.controls, device.Writer(), device.Reader());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Camera Settings"));
    EXPECT_TRUE(dialog.isModal());

    // RowOf gives the widgets of a control's row by id; only the widgets that suit the control's
    // kind are set.
    const auto* brightness = dialog.RowOf(1);
    ASSERT_TRUE(brightness && brightness->slider && brightness->spinBox);
    EXPECT_EQ(brightness->label->text(), QStringLiteral("Brightness"));
    EXPECT_EQ(brightness->slider->maximum(), 255);
    EXPECT_EQ(brightness->slider->value(), 128);
    EXPECT_EQ(brightness->spinBox->value(), 128);
    EXPECT_TRUE(brightness->slider->isEnabled());

    const auto* automatic = dialog.RowOf(2);
    ASSERT_TRUE(automatic && automatic->checkBox);
    EXPECT_TRUE(automatic->checkBox->isChecked());
    const auto* temperature = dialog.RowOf(3);
    ASSERT_TRUE(temperature && temperature->slider);
    EXPECT_FALSE(temperature->slider->isEnabled()) << "inactive: greyed";
    EXPECT_FALSE(temperature->spinBox->isEnabled());
    const auto* menu = dialog.RowOf(4);
    ASSERT_TRUE(menu && menu->comboBox);
    EXPECT_EQ(menu->comboBox->count(), 3);
    EXPECT_EQ(menu->comboBox->currentText(), QStringLiteral("50 Hz"));
    const auto* button = dialog.RowOf(5);
    ASSERT_TRUE(button && button->button);
    EXPECT_FALSE(dialog.RowOf(6)->spinBox->isEnabled()) << "read-only: greyed";
    // An id with no control has no row.
    EXPECT_EQ(dialog.RowOf(99), nullptr);
    EXPECT_TRUE(device.writes.empty()) << "showing the device writes nothing";
}

TEST(CameraSettingsDialog, WritesEachChangeAtOnce)
{
    Device device;
    TCameraSettingsDialog dialog(device.controls, device.Writer(), device.Reader());
    dialog.RowOf(1)->slider->setValue(140);
    EXPECT_EQ(dialog.RowOf(1)->spinBox->value(), 140) << "slider and spin box move together";
    dialog.RowOf(1)->spinBox->setValue(90);
    EXPECT_EQ(dialog.RowOf(1)->slider->value(), 90);
    dialog.RowOf(2)->checkBox->setChecked(false);
    EXPECT_TRUE(dialog.RowOf(3)->slider->isEnabled()) << "auto off: the temperature becomes active";
    dialog.RowOf(3)->spinBox->setValue(3000);
    dialog.RowOf(4)->comboBox->setCurrentIndex(2);
    // Clicking the button control writes 1.
    dialog.RowOf(5)->button->click();
    EXPECT_EQ(device.writes,
              (std::vector<std::pair<unsigned, long long>>{{1, 140}, {1, 90}, {2, 0}, {3, 3000}, {4, 2}, {5, 1}}));
    EXPECT_TRUE(dialog.StatusText().isEmpty());
}

TEST(CameraSettingsDialog, ATypedNumberIsWrittenOnceWhenTheEditingEnds)
{
    using Writes = std::vector<std::pair<unsigned, long long>>;
    struct Case {
        const char* name;
        std::function<void(QSpinBox*)> finish;
        Writes writes;
    };
    // Each case ends the typing in a different way; an arrow key also steps the typed 150 by the
    // control's step of 1.
    const Case cases[] = {
        {"Return", [](QSpinBox* box) { QTest::keyClick(box, Qt::Key_Return); }, {{1, 150}}},
        {"the focus leaves",
         [](QSpinBox* box) {
             QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
             QApplication::sendEvent(box, &leave);
         },
         {{1, 150}}},
        {"an arrow steps on", [](QSpinBox* box) { QTest::keyClick(box, Qt::Key_Up); }, {{1, 151}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device device;
        TCameraSettingsDialog dialog(device.controls, device.Writer(), device.Reader());
        QSpinBox* box = dialog.RowOf(1)->spinBox;
        box->selectAll();
        QTest::keyClicks(box, "150");
        // The spin box does not write after each keystroke, so neither 1 nor 15 reaches the
        // device.
        EXPECT_TRUE(device.writes.empty()) << "nothing while typing (not 1, not 15)";
        c.finish(box);
        EXPECT_EQ(device.writes, c.writes);
        // The slider follows the value that was last written.
        EXPECT_EQ(dialog.RowOf(1)->slider->value(), c.writes.back().second);
    }
}

TEST(CameraSettingsDialog, ARefusedWriteShowsWhatTheDeviceHolds)
{
    Device device;
    TCameraSettingsDialog dialog(device.controls, device.Writer(), device.Reader());
    // 250 exceeds the fake's limit of 200, so the write is refused and the row is reset to what
    // the reader returns.
    dialog.RowOf(1)->spinBox->setValue(250);
    EXPECT_EQ(device.writes.size(), 1u);
    EXPECT_EQ(dialog.RowOf(1)->spinBox->value(), 128) << "back to the device's value";
    EXPECT_EQ(dialog.RowOf(1)->slider->value(), 128);
    EXPECT_EQ(dialog.StatusText(), QStringLiteral("Brightness: the device did not accept 250."));

    TCameraSettingsDialog failing(
        device.controls, [](unsigned, long long) -> bool { throw std::runtime_error("device gone"); }, nullptr);
    failing.RowOf(2)->checkBox->setChecked(false);
    EXPECT_EQ(failing.StatusText(), QStringLiteral("device gone")) << "the error stays inside the dialog";
}

TEST(CameraSettingsDialog, ADraggedSliderWritesItsLatestValueAndWhereItIsLeft)
{
    Device device;
    TCameraSettingsDialog dialog(device.controls, device.Writer(), device.Reader());
    QSlider* slider = dialog.RowOf(1)->slider;
    // While the slider is held down, changes are gathered rather than written.
    slider->setSliderDown(true); // the operator holds the slider
    for (int value : {130, 131, 135, 150})
        slider->setValue(value);
    EXPECT_TRUE(device.writes.empty()) << "gathered while dragging";
    // Writes only the latest gathered value, 150.
    dialog.FlushDraggedValues(); // the gathering interval is over
    for (int value : {160, 170})
        slider->setValue(value);
    // The dragged value is not reset while the slider is still held.
    EXPECT_EQ(slider->value(), 170) << "a refresh does not pull the slider out of the hand";
    slider->setSliderDown(false); // released: the value it is left at is written at once
    EXPECT_EQ(device.writes, (std::vector<std::pair<unsigned, long long>>{{1, 150}, {1, 170}}));
    // After the release has written 170, nothing is left for a flush.
    dialog.FlushDraggedValues();
    EXPECT_EQ(device.writes.size(), 2u) << "nothing written twice";
}

TEST(CameraSettingsDialog, ShowsTheDevicesReasonAndItsOwnChanges)
{
    Device device;
    std::vector<DeviceControlInfo> changes;
    TCameraSettingsDialog dialog(
        device.controls,
        [](unsigned, long long) {
            // A ControlWriteResult carries the device's reason, which the status text appends
            // after the refused value.
            return ControlWriteResult(false, "Permission denied (inactive: its automatic mode is on)");
        },
        device.Reader(), nullptr, [&changes] { return std::exchange(changes, {}); });
    dialog.RowOf(1)->spinBox->setValue(99);
    EXPECT_EQ(dialog.StatusText(),
              QStringLiteral("Brightness: the device did not accept 99: Permission denied (inactive: its automatic "
                             "mode is on)."));

    // The camera turns its auto white balance off by itself: the temperature becomes editable.
    DeviceControlInfo temperature;
    temperature.id = 3;
    temperature.value = 5100;
    temperature.inactive = false;
    // Only the id, the value and the inactive flag are set; the poll applies them to the row with
    // that id.
    changes = {temperature};
    dialog.PollDeviceChanges();
    EXPECT_EQ(dialog.RowOf(3)->spinBox->value(), 5100);
    EXPECT_TRUE(dialog.RowOf(3)->slider->isEnabled());
}

} // namespace
} // namespace lensorva
