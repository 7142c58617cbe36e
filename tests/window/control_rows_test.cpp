// SPDX-License-Identifier: GPL-3.0-or-later
// What the operator reads and reaches in the control rows: the value beside each
// slider after every kind of change, the rows a camera lacks, and the keyboard.
#include "camera/camera_settings_dialog.h"
#include "support/event_wait.h"
#include "support/ipc_window.h"
#include "support/test_support.h"
#include "support/window_widgets.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <functional>

namespace lensorva::test {
namespace {

// The preset's camera; white balance, exposure and focus with an auto mode.
const char* const kCamera = R"({"cameras": [
  {"name": "Logitech Brio", "fps": 200,
   "formats": [{"width": 32, "height": 24, "fourcc": "YUY2"}, {"width": 1920, "height": 1080, "fourcc": "MJPG"}],
   "video_proc_amp": {"Brightness": {"min": -64, "max": 64, "step": 1, "default": 5, "caps": 2},
                      "WhiteBalance": {"min": 2800, "max": 6500, "step": 10, "default": 4600, "caps": 3},
                      "Gain": {"min": 0, "max": 255, "step": 1, "default": 10, "caps": 2}},
   "camera_control": {"Exposure": {"min": -11, "max": -2, "step": 1, "default": -6, "caps": 3},
                      "Focus": {"min": 0, "max": 255, "step": 5, "default": 0, "caps": 3}}}
], "trace": "TRACE"})";

// Fixture whose window reads the one-camera preset above. Each Start builds a fresh window over it
// and collects the window's messages instead of showing them.
class ControlRowsTest : public IpcWindowTest {
protected:
    // Drops any earlier window first, so a loop can call Start once per case and each case begins
    // from the camera's own values. Pause does nothing, message text lands in messages, the file
    // chooser returns chosenFile whatever its bool argument is, and runDialog, if given, stands in
    // for the camera settings dialog.
    TForm1& Start(std::function<void(TCameraSettingsDialog&)> runDialog = {})
    {
        form.reset();
        WriteTracedCameras(kCamera);
        TForm1Options options = DefaultOptions();
        options.Pause = [](int) {};
        options.ShowMessage = [this](const QString& text) { messages << text; };
        options.ChooseControlValuesFile = [this](bool) { return chosenFile; };
        options.RunCameraSettingsDialog = std::move(runDialog);
        return CreateWindow(options);
    }
    QString Shown(const char* name) const
    {
        // Reads the label beside a row, found by prefixing the row's control name with "Value_",
        // e.g. "Value_VideoProcAmp_Brightness".
        return Widget<QLabel>(*form, QStringLiteral("Value_") + QLatin1String(name))->text();
    }
    QSlider* Slider(const char* name) const
    {
        // The slider of a row, named "TrackBar_" plus the row's control name.
        return Widget<QSlider>(*form, QStringLiteral("TrackBar_") + QLatin1String(name));
    }

    // Every text passed to ShowMessage. The cases below expect it to stay empty.
    QStringList messages;
    // What the stubbed file chooser returns when import or export asks for a file.
    QString chosenFile;
};

TEST_F(ControlRowsTest, TheValueBesideTheSliderFollowsEveryKindOfChange)
{
    // One kind of change: the action to run, the row to look at and the exact label text expected
    // afterwards.
    struct Case {
        const char* kind;
        std::function<void()> change;
        const char* row;
        QString shown;
    };
    // Worked values: white balance 3004 lands on 3000 K, the nearest multiple of the step of 10
    // counted from 2800. Exposure -30 is clamped to the minimum of -11, shown as 1/2048 s. The
    // reset brings brightness from 40 back to its default of 5.
    const Case cases[] = {
        {"bound: what the camera holds", [] {}, "VideoProcAmp_WhiteBalance", "4600 K"},
        {"the operator", [this] { Slider("VideoProcAmp_Brightness")->setValue(-12); }, "VideoProcAmp_Brightness",
         "-12"},
        {"a socket request", [this] { Statuses(R"({"WhiteBalance": 3004})"); }, "VideoProcAmp_WhiteBalance", "3000 K"},
        {"a socket request clamped", [this] { Statuses(R"({"Exposure": -30})"); }, "CameraControl_Exposure",
         "1/2048 s"},
        {"the reset",
         [this] {
             // The request moves brightness off its default first, so a label reading 5 afterwards
             // proves that the reset changed it.
             Statuses(R"({"Brightness": 40})");
             form->Action_Reset_to_DefaultExecute(nullptr);
         },
         "VideoProcAmp_Brightness", "5"},
        {"the preset", [this] { Widget<QAction>(*form, "N7")->trigger(); }, "CameraControl_Focus", "135"},
        {"imported values",
         [this] {
             // The imported file names this same camera and sets gain to 77 in manual mode.
             chosenFile = QString::fromStdString(WriteFile(
                 dir, "values.ini", "[Camera]\nName=Logitech Brio\n\n[Controls]\nVideoProcAmp_Gain=77 manual\n"));
             Widget<QAction>(*form, "ImportControlValues1")->trigger();
         },
         "VideoProcAmp_Gain", "77"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // A new window for each case, so one case's change cannot leak into the next.
        Start();
        c.change();
        EXPECT_EQ(Shown(c.row), c.shown);
        // Each kind of change must succeed silently; any message is printed with the failure.
        EXPECT_TRUE(messages.isEmpty()) << messages.join("; ").toStdString();
    }

    // Kept values written at bind, with the row showing them.
    QDir().mkpath(dir.filePath("config/lensorva/cameras"));
    // Keeping is switched on before the start, so values written during the session are saved for
    // this camera and applied at the next bind.
    WriteFile(dir, "config/lensorva/Settings.ini", "[Controls]\nKeepControlValues=1\n");
    Start();
    // The slider's hint, a value since the mode changed, follows a later write too.
    Widget<QCheckBox>(*form, "Checkbox_VideoProcAmp_WhiteBalance")->click();
    Statuses(R"({"WhiteBalance": 5000})");
    EXPECT_EQ(Slider("VideoProcAmp_WhiteBalance")->toolTip(), "5000");
    // Written through the socket, not the slider, so the kept value comes from the camera write
    // itself.
    Statuses(R"({"Gain": 200})");
    // Closing the normal way and only then destroying the window models the end of a session. The
    // new window's gain label shows 200 from the bind alone.
    form->close();
    form.reset();
    Start();
    EXPECT_EQ(Shown("VideoProcAmp_Gain"), "200");
}

TEST_F(ControlRowsTest, TheSettingsDialogsWritesShowInTheRowsAtOnceAndAfterwards)
{
    QString whileOpen;
    // The callback runs while the dialog is open, so the label read inside it shows whether the
    // row updated at once rather than after the dialog closed.
    Start([&](TCameraSettingsDialog& dialog) {
        const auto* brightness = dialog.RowOf(0x00);
        ASSERT_TRUE(brightness && brightness->spinBox);
        brightness->spinBox->setValue(-20);
        whileOpen = Shown("VideoProcAmp_Brightness");
    });
    // Runs the stubbed dialog to completion; the checks below then cover the state after it
    // returns.
    form->Action_ShowNativePropertyDialogExecute(nullptr);
    EXPECT_EQ(whileOpen, "-20") << "shown while the dialog is still open";
    EXPECT_EQ(Shown("VideoProcAmp_Brightness"), "-20");
    EXPECT_EQ(Slider("VideoProcAmp_Brightness")->value(), -20);
}

TEST_F(ControlRowsTest, RowsTheCameraLacksAreHiddenUnlessAskedForAndTheChoiceIsKept)
{
    Start();
    // Collects the names of the visible rows; mid(9) drops the 9-character "TrackBar_" prefix.
    const auto shown = [this] {
        QStringList names;
        for (const QSlider* slider : form->findChildren<QSlider*>(QRegularExpression("^TrackBar_")))
            if (slider->isVisibleTo(form.get()))
                names << slider->objectName().mid(9);
        return names;
    };
    // Visibility and geometry can only be checked once the window is shown and exposed.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_EQ(shown(), (QStringList{"VideoProcAmp_Brightness", "VideoProcAmp_WhiteBalance", "VideoProcAmp_Gain",
                                    "CameraControl_Exposure", "CameraControl_Focus"}));
    // Packed from the top of their columns, the lists right below the last row.
    EXPECT_EQ(Slider("VideoProcAmp_Gain")->y(), 80 + 66 * 2);
    EXPECT_EQ(Slider("CameraControl_Focus")->y(), 80 + 66);
    // Three rows end at 80 + 66*3 = 278. The splitter must start within 20 pixels of that, so no
    // gap is left for the hidden rows.
    EXPECT_LT(Widget<QWidget>(*form, "Splitter1")->y(), 80 + 66 * 3 + 20);
    EXPECT_FALSE(Widget<QLabel>(*form, "Label_VideoProcAmp_Hue")->isVisibleTo(form.get()));

    auto* showAll = Widget<QCheckBox>(*form, "ShowUnsupportedControls");
    EXPECT_FALSE(showAll->isChecked());
    // With every row shown, 17 sliders become visible and gain moves to its fixed slot at 80 +
    // 66*9 = 674.
    showAll->setChecked(true);
    EXPECT_EQ(shown().size(), 17);
    EXPECT_EQ(Slider("VideoProcAmp_Gain")->y(), 80 + 66 * 9) << "each row at its designed place";
    EXPECT_FALSE(Slider("VideoProcAmp_Hue")->isEnabled()) << "shown grey";
    // The choice is saved to the settings file as soon as the box is checked, before any close.
    EXPECT_NE(ReadFile(dir.filePath("config/lensorva/Settings.ini").toStdString()).find("ShowUnsupportedControls=1"),
              std::string::npos);

    form->close();
    form.reset();
    // A fresh window reads the choice back and shows the unsupported rows again.
    Start();
    EXPECT_TRUE(Widget<QCheckBox>(*form, "ShowUnsupportedControls")->isChecked()) << "kept for the next start";
    EXPECT_TRUE(Slider("VideoProcAmp_Hue")->isVisibleTo(form.get()));
}

TEST_F(ControlRowsTest, KeysMoveBySteps)
{
    Start();
    // Keys move by the control's step of 5, and paging moves by 50.
    QSlider* focus = Slider("CameraControl_Focus"); // 0..255, step 5
    focus->setFocus();
    struct Key {
        Qt::Key key;
        int value;
    };
    // Traced from 0: Right gives 5, Up 10, PageUp 60, Left 55, PageDown 5, End the maximum 255,
    // and Home brings it back to 0.
    const Key keys[] = {{Qt::Key_Right, 5},    {Qt::Key_Up, 10},   {Qt::Key_PageUp, 60}, {Qt::Key_Left, 55},
                        {Qt::Key_PageDown, 5}, {Qt::Key_End, 255}, {Qt::Key_Home, 0}};
    // Clears the trace so the last entry checked below comes from the keys.
    TakeTrace();
    for (const Key& key : keys) {
        QTest::keyClick(focus, key.key);
        EXPECT_EQ(focus->value(), key.value) << key.key;
        EXPECT_EQ(Shown("CameraControl_Focus"), QString::number(key.value));
    }
    // Home's write of 0 is the last one traced, so each keystroke reaches the camera and not only
    // the label.
    EXPECT_EQ(TakeTrace().last(), "Logitech Brio\tCameraControl\t6\t0\t2") << "each key writes";
}

TEST_F(ControlRowsTest, TabWalksTheShownRowsInOrderWhileThePanelIsOpen)
{
    Start();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // F9 opens the side panel; the wait covers its widening to 600 pixels.
    QTest::keyClick(form->windowHandle(), Qt::Key_F9);
    auto* panel = Widget<QFrame>(*form, "pnlSide");
    ASSERT_TRUE(WaitUntil([&] { return panel->width() == 600; }, 3000));
    // The walk starts from the show-unsupported box, so the first Tab lands on the first row.
    Widget<QCheckBox>(*form, "ShowUnsupportedControls")->setFocus();
    QStringList order;
    // At most 12 presses. The walk stops at the first focus that is outside the panel or is
    // neither a slider nor a box.
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        if (!focus || !panel->isAncestorOf(focus) ||
            !(qobject_cast<QSlider*>(focus) || qobject_cast<QCheckBox*>(focus)))
            break;
        order << focus->objectName();
    }
    // Boxes of controls with one mode only are disabled, and passed by.
    EXPECT_EQ(order, (QStringList{"TrackBar_VideoProcAmp_Brightness", "TrackBar_VideoProcAmp_WhiteBalance",
                                  "Checkbox_VideoProcAmp_WhiteBalance", "TrackBar_VideoProcAmp_Gain",
                                  "TrackBar_CameraControl_Exposure", "Checkbox_CameraControl_Exposure",
                                  "TrackBar_CameraControl_Focus", "Checkbox_CameraControl_Focus"}));
}

} // namespace
} // namespace lensorva::test
