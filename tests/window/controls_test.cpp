// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/status_bar.h"
#include "app/tag.h"
#include "camera/camera_combo_box.h"
#include "camera/camera_settings_dialog.h"
#include "camera/control_panel_controller.h"
#include "camera/control_track_bar.h"
#include "support/printers.h"
#include "support/test_support.h"
#include "support/window_fixture.h"
#include "support/window_parts.h"
#include "support/window_widgets.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

namespace lensorva::test {
namespace {

// Brio: white balance, exposure and focus offer both modes; gain's default lies off its
// step grid; zoom is auto only. The others offer a single group, or no dialog pages.
const char* const kControlCameras = R"({"cameras": [
  {"name": "Brio",
   "video_proc_amp": {"Brightness": {"min": -64, "max": 64, "step": 1, "default": 0, "caps": 2},
                      "WhiteBalance": {"min": 2800, "max": 6500, "step": 10, "default": 4600, "caps": 3},
                      "Gain": {"min": 0, "max": 255, "step": 2, "default": 129, "caps": 2}},
   "camera_control": {"Zoom": {"min": 100, "max": 500, "step": 1, "default": 100, "caps": 1},
                      "Exposure": {"min": -11, "max": -2, "step": 1, "default": -6, "caps": 3},
                      "Focus": {"min": 0, "max": 255, "step": 5, "default": 0, "caps": 3}}},
  {"name": "Amp only",
   "video_proc_amp": {"Brightness": {"min": 0, "max": 255, "step": 1, "default": 128, "caps": 2},
                      "Hue": {"min": -10, "max": 10, "step": 0, "default": 0, "caps": 2}}},
  {"name": "No pages", "property_pages": false,
   "video_proc_amp": {"Contrast": {"min": 0, "max": 100, "step": 1, "default": 50, "caps": 2}}}
], "trace": "TRACE"})";

// Fixture for the control rows. Each window made through Start reads kControlCameras, with device
// writes going to tracePath, and any ShowMessage text is collected in messages. The other helpers
// read back what the operator sees: the parameter list, status panel 2, and the selected camera.
class ControlsTest : public WindowTest {
protected:
    // Swaps only the first "TRACE" in json for tracePath. Text without it comes back unchanged, as
    // in the camera lists that carry no "trace" key.
    std::string Cameras(const std::string& json = kControlCameras)
    {
        std::string text = json;
        const auto at = text.find("TRACE");
        if (at != std::string::npos)
            text.replace(at, 5, tracePath);
        return text;
    }

    // The cameras are written before the window is created, because the tests read the loaded
    // parameter list right after Start without selecting a camera. options is taken by value: its
    // ShowMessage is always replaced, while hooks such as RunCameraSettingsDialog pass through.
    TForm1& Start(TForm1Options options = DefaultOptions())
    {
        WriteCameras(Cameras());
        options.ShowMessage = [this](const QString& text) { messages << text; };
        return CreateWindow(std::move(options));
    }

    // Copies the lbParams items in list order. The result is empty when no camera is loaded.
    QStringList Params() const
    {
        QStringList lines;
        for (int i = 0; i < Widget<QListWidget>(*form, "lbParams")->count(); ++i)
            lines << Widget<QListWidget>(*form, "lbParams")->item(i)->text();
        return lines;
    }

    // Panel 2 of StatusBar1 is where slider moves and box toggles report themselves in these
    // tests.
    QString Status() const { return Widget<TStatusBar>(*form, "StatusBar1")->PanelText(2); }

    // The operator picks camera `index`.
    void Select(int index)
    {
        Widget<TCameraComboBox>(*form, "cbCamera")->setCurrentIndex(index);
        // The change handler is called directly after setting the index, so the rows are reloaded
        // for the new camera before the caller goes on.
        form->cbCameraChange(Widget<TCameraComboBox>(*form, "cbCamera"));
    }

    // Texts passed to ShowMessage, in order. Filled only for windows made through Start or whose
    // options set this hook themselves.
    QStringList messages;
};

// These int wrappers around the size_t row helpers let tests pass loop counters and the
// VideoProcAmp_/CameraControl_ enum values directly.
QSlider* Amp(TForm1& w, int i)
{
    return VideoProcAmpSlider(w, static_cast<size_t>(i));
}
QCheckBox* AmpBox(TForm1& w, int i)
{
    return VideoProcAmpBox(w, static_cast<size_t>(i));
}
QSlider* Cam(TForm1& w, int i)
{
    return CameraControlSlider(w, static_cast<size_t>(i));
}
QCheckBox* CamBox(TForm1& w, int i)
{
    return CameraControlBox(w, static_cast<size_t>(i));
}

// With an empty camera list, every row keeps its designed layout, its 0..10 range and its disabled
// state.
TEST_F(ControlsTest, PanelRowsBeforeAnyCamera)
{
    WriteCameras(R"({"cameras": []})");
    TForm1& window = CreateWindow();
    EXPECT_EQ(Widget<QLabel>(window, "Label1")->pos(), QPoint(240, 60));
    EXPECT_EQ(Widget<QLabel>(window, "Label2")->pos(), QPoint(530, 60));
    EXPECT_EQ(Widget<QToolButton>(window, "BitBtn_Pin")->pos(), QPoint(530, 10));
    // Listed in row order, so the index is both the row and its Tag. WhiteBalance is row 7 and
    // Gain is row 9, which is the index field in the trace lines of later tests.
    const QStringList ampLabels = {"Brightness",  "Contrast",     "Hue",
                                   "Saturation",  "Sharpness",    "Gamma",
                                   "ColorEnable", "WhiteBalance", "BacklightCompensation",
                                   "Gain"};
    // Zoom is row 3, Exposure row 4 and Focus row 6.
    const QStringList camLabels = {"Pan", "Tilt", "Roll", "Zoom", "Exposure", "Iris", "Focus"};
    const auto checkRow = [&](QSlider* slider, QCheckBox* box, QLabel* label, int left, int row, const QString& caption,
                              const QString& name) {
        SCOPED_TRACE(name.toStdString());
        // Rows are 66 pixels apart from y 80. Amp row 9 sits at 80 + 594 = 674 and camera row 6 at
        // 80 + 396 = 476, as checked after the loops.
        const int top = 80 + 66 * row;
        EXPECT_EQ(slider->parentWidget(), Widget<QFrame>(window, "pnlSide"));
        // The slider leaves the right end of its designed width to the value beside it.
        EXPECT_EQ(slider->geometry(), QRect(left, top, 176, 35));
        // The value label is found by the same name as the slider's hint, with "Value_" in front.
        const auto* value = Widget<QLabel>(window, "Value_" + name);
        EXPECT_EQ(value->geometry(), QRect(left + 176, top, 60, 35));
        // With the unit where the control has one; exposure is 2^value seconds.
        const QString unit = name.endsWith("WhiteBalance")                                              ? " K"
                             : (name.endsWith("Pan") || name.endsWith("Tilt") || name.endsWith("Roll")) ? "\u00b0"
                                                                                                        : "";
        // With the slider at 0, exposure reads 2^0 = 1 s. Every other row reads 0 plus its unit.
        EXPECT_EQ(value->text(), name.endsWith("Exposure") ? QStringLiteral("1 s") : "0" + unit);
        // The box sits 4 pixels past the value label's right end (176 + 60 = 236), and the caption
        // spans slider and value over the 24 pixels above.
        EXPECT_EQ(box->pos(), QPoint(left + 240, top));
        EXPECT_EQ(box->width(), 15);
        EXPECT_EQ(label->geometry().topLeft(), QPoint(left, top - 24));
        EXPECT_EQ(label->width(), 240);
        EXPECT_EQ(label->text(), caption);
        EXPECT_EQ(label->alignment(), Qt::AlignCenter);
        // The Tag equals the row index, so the handlers can map a sender to its control index.
        EXPECT_EQ(Tag(slider), row);
        EXPECT_EQ(Tag(box), row);
        EXPECT_EQ(slider->toolTip(), name);
        EXPECT_EQ(slider->orientation(), Qt::Horizontal);
        EXPECT_EQ(slider->tickPosition(), QSlider::NoTicks);
        // This placeholder range of 0..10, page 2, is what an unsupported row also keeps once a
        // camera is loaded.
        EXPECT_EQ(slider->minimum(), 0);
        EXPECT_EQ(slider->maximum(), 10);
        EXPECT_EQ(slider->value(), 0);
        EXPECT_EQ(slider->singleStep(), 1);
        EXPECT_EQ(slider->pageStep(), 2);
        EXPECT_EQ(TrackBarStep(slider), 1);
        // No camera is bound: there is nothing to adjust.
        EXPECT_FALSE(slider->isEnabled());
        EXPECT_FALSE(box->isEnabled());
        EXPECT_FALSE(box->isChecked());
        EXPECT_TRUE(box->text().isEmpty());
    };
    // The amp column starts at x 10 and the camera-control column at x 300.
    for (int i = 0; i < 10; ++i)
        checkRow(Amp(window, i), AmpBox(window, i), VideoProcAmpLabel(window, static_cast<size_t>(i)), 10, i,
                 ampLabels[i], QStringLiteral("VideoProcAmp_") + ampLabels[i]);
    for (int i = 0; i < 7; ++i)
        checkRow(Cam(window, i), CamBox(window, i), CameraControlLabel(window, static_cast<size_t>(i)), 300, i,
                 camLabels[i], QStringLiteral("CameraControl_") + camLabels[i]);
    EXPECT_EQ(Amp(window, 9)->y(), 674);
    EXPECT_EQ(Cam(window, 6)->y(), 476);

    // Nothing is bound: a move only reports itself.
    Cam(window, 4)->setValue(7);
    // An unbound move reports the group, the row's name and the position, and nothing more.
    EXPECT_EQ(Status(), QStringLiteral("CameraControl, CameraControl_Exposure , value: 7"));
    // A disabled box can still be checked from code; the toggle reports "Auto".
    AmpBox(window, 0)->setChecked(true);
    EXPECT_EQ(Status(), QStringLiteral("Set Auto, VideoProcAmp_Brightness ,Auto "));
    // The toggle replaces row 0's name hint with its position, 0.
    EXPECT_EQ(Amp(window, 0)->toolTip(), QStringLiteral("0"));
    EXPECT_TRUE(Params().isEmpty());
}

TEST_F(ControlsTest, LoadListsEveryControlAndConfiguresTheRows)
{
    TForm1& window = Start();
    // A header, then one line per control in row order: 10 amp rows then 7 camera rows, 18 lines
    // in all. A supported line gives min, max, step, default and the caps value. In these cameras
    // caps 2 is manual only, 3 is both modes and 1 is auto only, as the box checks below show.
    EXPECT_EQ(Params(), (QStringList{
                            "--- 支援的硬體控制參數 ---",
                            "VideoProcAmp_Brightness: -64 到 64 (步進 1) default 0 flag:2",
                            "VideoProcAmp_Contrast: not support",
                            "VideoProcAmp_Hue: not support",
                            "VideoProcAmp_Saturation: not support",
                            "VideoProcAmp_Sharpness: not support",
                            "VideoProcAmp_Gamma: not support",
                            "VideoProcAmp_ColorEnable: not support",
                            "VideoProcAmp_WhiteBalance: 2800 到 6500 (步進 10) default 4600 flag:3",
                            "VideoProcAmp_BacklightCompensation: not support",
                            "VideoProcAmp_Gain: 0 到 255 (步進 2) default 129 flag:2",
                            "CameraControl_Pan: not support",
                            "CameraControl_Tilt: not support",
                            "CameraControl_Roll: not support",
                            "CameraControl_Zoom: 100 到 500 (步進 1) default 100 flag:1",
                            "CameraControl_Exposure: -11 到 -2 (步進 1) default -6 flag:3",
                            "CameraControl_Iris: not support",
                            "CameraControl_Focus: 0 到 255 (步進 5) default 0 flag:3",
                        }));
    // Brio has both groups, so both interfaces are bound. ASSERT stops the test here if either is
    // missing.
    ASSERT_TRUE(Part<ControlPanelController>(window).VideoProcAmp());
    ASSERT_TRUE(Part<ControlPanelController>(window).CameraControl());

    // Manual only: unchecked, disabled box; enabled slider at its default.
    EXPECT_EQ(Amp(window, 0)->minimum(), -64);
    EXPECT_EQ(Amp(window, 0)->maximum(), 64);
    EXPECT_EQ(Amp(window, 0)->value(), 0);
    EXPECT_EQ(Amp(window, 0)->toolTip(), QStringLiteral("0"));
    EXPECT_TRUE(Amp(window, 0)->isEnabled());
    EXPECT_FALSE(AmpBox(window, 0)->isChecked());
    EXPECT_FALSE(AmpBox(window, 0)->isEnabled());
    // Both modes: checked, enabled box.
    EXPECT_EQ(Amp(window, 7)->value(), 4600);
    EXPECT_EQ(TrackBarStep(Amp(window, 7)), 10);
    EXPECT_TRUE(AmpBox(window, 7)->isChecked());
    EXPECT_TRUE(AmpBox(window, 7)->isEnabled());
    // Auto only: like manual only.
    EXPECT_FALSE(CamBox(window, 3)->isChecked());
    EXPECT_FALSE(CamBox(window, 3)->isEnabled());
    EXPECT_TRUE(Cam(window, 3)->isEnabled());
    // Off the step grid: the row shows what the device holds, unsnapped (nothing was written).
    EXPECT_EQ(Amp(window, 9)->value(), 129);
    EXPECT_EQ(Amp(window, 9)->toolTip(), QStringLiteral("129"));
    // Not supported: disabled row, range and hint untouched.
    EXPECT_FALSE(Amp(window, 1)->isEnabled());
    EXPECT_FALSE(AmpBox(window, 1)->isEnabled());
    // An unsupported row keeps the placeholder maximum of 10 and its name hint.
    EXPECT_EQ(Amp(window, 1)->maximum(), 10);
    EXPECT_EQ(Amp(window, 1)->toolTip(), QStringLiteral("VideoProcAmp_Contrast"));
}

TEST_F(ControlsTest, DeviceWritesOfLoadMovesAndResets)
{
    TForm1& window = Start();
    // Binding reads what the camera holds and writes nothing.
    EXPECT_TRUE(TakeTrace().isEmpty());

    // Moving a slider whose auto box is checked: one write, already manual.
    Amp(window, 7)->setValue(3000);
    // Trace fields: camera name, interface, row index, value, mode. Mode 2 goes with an unchecked
    // box and 1 with a checked one.
    EXPECT_EQ(TakeTrace(), (QStringList{"Brio\tVideoProcAmp\t7\t3000\t2"}));
    EXPECT_FALSE(AmpBox(window, 7)->isChecked());
    EXPECT_EQ(Status(), QStringLiteral("VideoProcAmp, VideoProcAmp_WhiteBalance , value: 3000"));
    EXPECT_EQ(Amp(window, 7)->toolTip(), QStringLiteral("3000"));

    // A camera-control slider ends on the box's text instead.
    Cam(window, 4)->setValue(-5);
    EXPECT_EQ(TakeTrace(), (QStringList{"Brio\tCameraControl\t4\t-5\t2"}));
    EXPECT_FALSE(CamBox(window, 4)->isChecked());
    EXPECT_EQ(Status(), QStringLiteral("Set Auto, CameraControl_Exposure ,Manual "));
    // The box is already unchecked now, so this move reports the slider's own value.
    Cam(window, 4)->setValue(-4);
    EXPECT_EQ(TakeTrace(), (QStringList{"Brio\tCameraControl\t4\t-4\t2"}));
    EXPECT_EQ(Status(), QStringLiteral("CameraControl, CameraControl_Exposure , value: -4"));
    Cam(window, 4)->setValue(-4);
    EXPECT_TRUE(TakeTrace().isEmpty()) << "the same position raises nothing";

    // Checking a box writes the slider's position in auto mode.
    AmpBox(window, 7)->setChecked(true);
    EXPECT_EQ(TakeTrace(), (QStringList{"Brio\tVideoProcAmp\t7\t3000\t1"}));
    EXPECT_EQ(Status(), QStringLiteral("Set Auto, VideoProcAmp_WhiteBalance ,Auto "));
    // Unchecking and rechecking writes twice, manual and then auto, at the unchanged 3000.
    AmpBox(window, 7)->setChecked(false);
    AmpBox(window, 7)->setChecked(true);
    EXPECT_EQ(TakeTrace(), (QStringList{"Brio\tVideoProcAmp\t7\t3000\t2", "Brio\tVideoProcAmp\t7\t3000\t1"}));

    // The reset: each control once, with its default in the mode it ends in.
    const QStringList reset{
        "Brio\tVideoProcAmp\t0\t0\t2",    "Brio\tVideoProcAmp\t7\t4600\t1",
        "Brio\tVideoProcAmp\t9\t129\t2",  // the device's default, off the step grid
        "Brio\tCameraControl\t3\t100\t2", // auto only: the device refuses manual
        "Brio\tCameraControl\t4\t-6\t1",  "Brio\tCameraControl\t6\t0\t1",
    };
    // The action is run with a null sender.
    window.Action_Reset_to_DefaultExecute(nullptr);
    EXPECT_EQ(TakeTrace(), reset);
    // The reset moves the slider back to its default and rechecks the auto box.
    EXPECT_EQ(Amp(window, 7)->value(), 4600);
    EXPECT_TRUE(AmpBox(window, 7)->isChecked());
    EXPECT_TRUE(CamBox(window, 4)->isChecked());
    EXPECT_FALSE(AmpBox(window, 0)->isChecked());
    EXPECT_FALSE(AmpBox(window, 0)->isEnabled()) << "the reset changes no enabled state";
    EXPECT_EQ(LoggedMessages().last(), QStringLiteral("System: All camera parameters reset to hardware defaults."));

    // Nothing is skipped for already being at its default: the same six writes come again.
    window.Action_Reset_to_DefaultExecute(nullptr);
    EXPECT_EQ(TakeTrace(), reset) << "a second reset writes each default again";
    EXPECT_EQ(LoggedMessages().filter(QStringLiteral("reset to hardware defaults")).size(), 2);
}

TEST_F(ControlsTest, SlidersSnapToTheDeviceStep)
{
    TForm1& window = Start();
    // Drops anything traced so far, so each check below sees only its own writes.
    TakeTrace();
    // Focus, step 5, auto box checked: 137 -> 135.
    Cam(window, 6)->setValue(137);
    // The slider's own position moves to the snapped value, not just the written one.
    EXPECT_EQ(Cam(window, 6)->value(), 135);
    EXPECT_EQ(TakeTrace(), (QStringList{"Brio\tCameraControl\t6\t135\t2"})) << "snapped and manual in one write";
    EXPECT_EQ(Status(), QStringLiteral("Set Auto, CameraControl_Focus ,Manual "));

    // Gain, step 2, box disabled: halves go to the even multiple.
    const std::pair<int, int> moves[] = {{135, 136}, {137, 136}, {129, 128}};
    for (const auto& [moved, snapped] : moves) {
        Amp(window, 9)->setValue(moved);
        EXPECT_EQ(Amp(window, 9)->value(), snapped) << moved;
        EXPECT_EQ(Status(), QStringLiteral("VideoProcAmp, VideoProcAmp_Gain , value: %1").arg(snapped));
        const QString write = QStringLiteral("Brio\tVideoProcAmp\t9\t%1\t2").arg(snapped);
        // A move may give more than one write. The loop only requires at least one, and that none
        // of them carries the unsnapped position.
        const QStringList trace = TakeTrace();
        EXPECT_FALSE(trace.isEmpty());
        for (const QString& line : trace)
            EXPECT_EQ(line, write) << "only the snapped value reaches the device";
    }

    // A step of 0 leaves the position as it is.
    Select(1);
    TakeTrace();
    // 7 lies within Hue's -10..10, so it is written unchanged.
    Amp(window, 2)->setValue(7);
    EXPECT_EQ(Amp(window, 2)->value(), 7);
    EXPECT_EQ(TakeTrace(), (QStringList{"Amp only\tVideoProcAmp\t2\t7\t2"}));
}

TEST_F(ControlsTest, CameraWithOneInterfaceKeepsTheOtherRows)
{
    TForm1& window = Start();
    Select(1);
    // The header plus the ten amp rows; with no camera-control group, no camera-control lines
    // follow.
    EXPECT_EQ(Params().size(), 11);
    EXPECT_EQ(Params()[0], QStringLiteral("--- 支援的硬體控制參數 ---"));
    EXPECT_EQ(Params()[1], QStringLiteral("VideoProcAmp_Brightness: 0 到 255 (步進 1) default 128 flag:2"));
    // Index 3 is Hue: row 2, after the header.
    EXPECT_EQ(Params()[3], QStringLiteral("VideoProcAmp_Hue: -10 到 10 (步進 0) default 0 flag:2"));
    EXPECT_EQ(Params()[10], QStringLiteral("VideoProcAmp_Gain: not support"));
    EXPECT_TRUE(Part<ControlPanelController>(window).VideoProcAmp());
    EXPECT_FALSE(Part<ControlPanelController>(window).CameraControl());
    // White balance, row 7, is not in this camera's list.
    EXPECT_FALSE(Amp(window, 7)->isEnabled()) << "now unsupported";
    // The camera-control rows keep the previous camera's state.
    EXPECT_EQ(Cam(window, 6)->maximum(), 255);
    EXPECT_TRUE(CamBox(window, 6)->isChecked());
    EXPECT_EQ(Cam(window, 4)->value(), -6);
    TakeTrace();
    // The programmatic setter and the slider move alike write nothing while the camera-control
    // interface is unbound.
    window.SetCameraControlValue(6, 135, true);
    Cam(window, 4)->setValue(-3);
    EXPECT_TRUE(TakeTrace().isEmpty()) << "no camera-control interface bound";
    // false gives mode 2 in the trace, as the amp interface is still bound.
    window.SetVideoProcAmpValue(0, 10, false);
    EXPECT_EQ(TakeTrace(), (QStringList{"Amp only\tVideoProcAmp\t0\t10\t2"}));
}

TEST_F(ControlsTest, IndexPastTheEndUnbindsEverything)
{
    TForm1& window = Start();
    TakeTrace();
    // 3 is one past the last of the three cameras.
    window.LoadCameraControls(3);
    EXPECT_TRUE(Params().isEmpty());
    EXPECT_FALSE(Part<ControlPanelController>(window).VideoProcAmp());
    EXPECT_FALSE(Part<ControlPanelController>(window).CameraControl());
    window.SetVideoProcAmpValue(0, 10, false);
    window.SetCameraControlValue(6, 135, true);
    // Unbound, the move still reports to the status bar.
    Amp(window, 0)->setValue(5);
    EXPECT_EQ(Status(), QStringLiteral("VideoProcAmp, VideoProcAmp_Brightness , value: 5"));
    // The reset writes nothing, yet still logs its message.
    window.Action_Reset_to_DefaultExecute(nullptr);
    EXPECT_TRUE(TakeTrace().isEmpty());
    EXPECT_EQ(LoggedMessages().last(), QStringLiteral("System: All camera parameters reset to hardware defaults."));
    // A negative index clears the list as well.
    window.LoadCameraControls(-1);
    EXPECT_TRUE(Params().isEmpty());

    window.LoadCameraControls(0);
    window.SetVideoProcAmpValue(0, 10, false);
    window.SetCameraControlValue(6, 135, true);
    const QStringList trace = TakeTrace();
    // Only the last two lines are compared, so the check does not depend on what else the trace
    // holds.
    ASSERT_GE(trace.size(), 2);
    EXPECT_EQ(trace.mid(trace.size() - 2),
              (QStringList{"Brio\tVideoProcAmp\t0\t10\t2", "Brio\tCameraControl\t6\t135\t1"}));
}

TEST_F(ControlsTest, SettingsDialogWithoutPagesShowsTheMessage)
{
    TForm1Options options = DefaultOptions();
    bool dialogShown = false;
    // The hook only records that the dialog would have run.
    options.RunCameraSettingsDialog = [&](TCameraSettingsDialog&) { dialogShown = true; };
    TForm1& window = Start(options);
    // Camera 2 declares "property_pages": false.
    Select(2);
    const QStringList before = Params();
    // A reload would show the new range: there must be none.
    WriteCameras(Cameras(R"({"cameras": [{"name": "Brio"}, {"name": "Amp only"}, {"name": "No pages",
        "property_pages": false, "video_proc_amp": {}}]})"));
    // Called with Button1 as the sender.
    window.Action_ShowNativePropertyDialogExecute(Widget<QPushButton>(window, "Button1"));
    // Exactly one message, and no dialog.
    EXPECT_EQ(messages, QStringList{QStringLiteral("此設備不支援標準屬性頁。")});
    EXPECT_FALSE(dialogShown);
    // An unchanged list shows that no reload followed.
    EXPECT_EQ(Params(), before);
    EXPECT_TRUE(Part<ControlPanelController>(window).VideoProcAmp()) << "still bound";
}

TEST_F(ControlsTest, SettingsDialogWritesAtOnceAndTheControlsReloadAfterwards)
{
    TForm1Options options = DefaultOptions();
    QString caption;
    // The hook runs while the dialog is up. Each edit is written at once, so the trace order
    // follows the edit order.
    options.RunCameraSettingsDialog = [&](TCameraSettingsDialog& dialog) {
        caption = dialog.windowTitle();
        EXPECT_TRUE(dialog.isModal());
        const auto* autoSwitch = dialog.RowOf(0x87); // white balance's auto switch
        const auto* brightness = dialog.RowOf(0x00);
        // A failed fatal assertion here returns from the lambda only, and the test then fails on
        // the trace check.
        ASSERT_TRUE(autoSwitch && autoSwitch->checkBox && brightness && brightness->spinBox);
        autoSwitch->checkBox->setChecked(false);
        brightness->spinBox->setValue(-20);
        // The device changes while the dialog is open: the reload afterwards shows it.
        WriteCameras(Cameras(R"({"cameras": [{"name": "Brio",
            "video_proc_amp": {"Brightness": {"min": -32, "max": 32, "step": 1, "default": 4, "caps": 2}}}],
            "trace": "TRACE"})"));
    };
    // The test's hook is kept; Start replaces only ShowMessage.
    TForm1& window = Start(options);
    TakeTrace();
    window.Action_ShowNativePropertyDialogExecute(nullptr);
    EXPECT_EQ(caption, QStringLiteral("Camera Settings"));
    // Brio has pages, so no message is shown.
    EXPECT_TRUE(messages.isEmpty());
    // The dialog's two writes, and nothing from the reload after it.
    EXPECT_EQ(TakeTrace(), (QStringList{"Brio\tVideoProcAmp\t7\t4600\t2", "Brio\tVideoProcAmp\t0\t-20\t2"}));
    ASSERT_FALSE(Params().isEmpty());
    EXPECT_EQ(Params()[0], QStringLiteral("--- 支援的硬體控制參數 ---"));
    // The list is reloaded from the camera file written inside the dialog: range -32..32, default
    // 4.
    EXPECT_EQ(Params()[1], QStringLiteral("VideoProcAmp_Brightness: -32 到 32 (步進 1) default 4 flag:2"));
    // The new Brio has only an amp group: the header plus ten rows.
    EXPECT_EQ(Params().size(), 11);
    // -20 lies within the new -32..32 range and is kept rather than reset to 4.
    EXPECT_EQ(Amp(window, 0)->value(), -20) << "what the device holds, not its default";
}

TEST_F(ControlsTest, ClosingTheSettingsDialogWritesNothingAndThePanelShowsTheDevice)
{
    TForm1Options options = DefaultOptions();
    options.RunCameraSettingsDialog = [&](TCameraSettingsDialog& dialog) {
        dialog.RowOf(0x00)->spinBox->setValue(50);        // brightness
        dialog.RowOf(0x87)->checkBox->setChecked(false);  // white balance's auto off...
        dialog.RowOf(0x07)->spinBox->setValue(3000);      // ...and a temperature
        dialog.RowOf(0x184)->checkBox->setChecked(false); // exposure manual, at its default -6
    };
    TForm1& window = Start(options);
    // Set earlier without the panel (as a remote command's setter does): focus manual at 135.
    window.SetCameraControlValue(CameraControl_Focus, 135, false);
    // Clears the focus write above, so only the dialog's writes remain.
    TakeTrace();
    window.Action_ShowNativePropertyDialogExecute(nullptr);
    // Turning white balance's auto off writes its current 4600 in mode 2, and the temperature edit
    // then writes 3000.
    EXPECT_EQ(TakeTrace(), (QStringList{"Brio\tVideoProcAmp\t0\t50\t2", "Brio\tVideoProcAmp\t7\t4600\t2",
                                        "Brio\tVideoProcAmp\t7\t3000\t2", "Brio\tCameraControl\t4\t-6\t2"}))
        << "the dialog's own writes, and nothing after it";

    // The state one row should show after the dialog closes.
    struct Row {
        const char* name;
        QSlider* slider;
        QCheckBox* box;
        int value;
        bool boxEnabled, checked;
    };
    const Row rows[] = {
        {"brightness: manual only", Amp(window, VideoProcAmp_Brightness), AmpBox(window, VideoProcAmp_Brightness), 50,
         false, false},
        {"white balance: manual now", Amp(window, VideoProcAmp_WhiteBalance), AmpBox(window, VideoProcAmp_WhiteBalance),
         3000, true, false},
        {"gain: the default the camera holds, never written", Amp(window, VideoProcAmp_Gain),
         AmpBox(window, VideoProcAmp_Gain), 129, false, false},
        {"zoom: auto only", Cam(window, CameraControl_Zoom), CamBox(window, CameraControl_Zoom), 100, false, false},
        {"exposure: manual now", Cam(window, CameraControl_Exposure), CamBox(window, CameraControl_Exposure), -6, true,
         false},
        {"focus: as set before the dialog", Cam(window, CameraControl_Focus), CamBox(window, CameraControl_Focus), 135,
         true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.slider->value(), row.value);
        // A supported row's hint shows its position.
        EXPECT_EQ(row.slider->toolTip(), QString::number(row.value));
        EXPECT_TRUE(row.slider->isEnabled());
        EXPECT_EQ(row.box->isEnabled(), row.boxEnabled);
        EXPECT_EQ(row.box->isChecked(), row.checked);
    }
    EXPECT_FALSE(Amp(window, VideoProcAmp_Contrast)->isEnabled()) << "not on this camera";
    // Reading the rows back writes nothing.
    EXPECT_TRUE(TakeTrace().isEmpty());

    // The rows work on from there: a move writes just that move.
    Amp(window, VideoProcAmp_Brightness)->setValue(51);
    EXPECT_EQ(TakeTrace(), QStringList{"Brio\tVideoProcAmp\t0\t51\t2"});
}

TEST_F(ControlsTest, SettingsDialogWithoutACameraDoesNothing)
{
    TForm1Options options = DefaultOptions();
    bool dialogShown = false;
    options.RunCameraSettingsDialog = [&](TCameraSettingsDialog&) { dialogShown = true; };
    // Written here rather than through Start, which would load kControlCameras, so no camera
    // exists.
    WriteCameras(R"({"cameras": []})");
    options.ShowMessage = [this](const QString& text) { messages << text; };
    TForm1& window = CreateWindow(options);
    window.Action_ShowNativePropertyDialogExecute(nullptr);
    // With no camera, neither the dialog nor a message appears.
    EXPECT_FALSE(dialogShown);
    EXPECT_TRUE(messages.isEmpty());
}

} // namespace
} // namespace lensorva::test
