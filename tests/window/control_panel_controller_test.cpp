// SPDX-License-Identifier: GPL-3.0-or-later
// The control panel, its kept values and the preset without the main window: a
// simulated backend, recording stand-ins for the log and the status bar, plain
// widgets in place of the window's, and the test itself as the camera list.
#include "camera/camera_choice.h"
#include "camera/control_panel_controller.h"
#include "camera/preset_controller.h"
#include "platform/simulated/simulated_backend.h"
#include "support/recording_sinks.h"
#include "support/test_support.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSlider>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace lensorva::test {
namespace {

// The fixture is the panel's camera list: `cameraNames` with `selected` as the choice; FindFormat
// returns -1 and ChosenFormat nothing, so no format is ever chosen.
class ControlPanelControllerTest : public testing::Test, public ICameraChoice {
protected:
    // The camera list: `cameraNames`, of which `selected` is chosen.
    int SelectedCamera() const override { return selected; }
    // QStringList::value gives an empty string out of range, so after ClearChoice the selected
    // name is empty.
    QString SelectedCameraName() const override { return cameraNames.value(selected); }
    int CameraCount() const override { return static_cast<int>(cameraNames.size()); }
    QString CameraName(int index) const override { return cameraNames.value(index); }
    // indexOf yields -1 for a name not listed.
    int FindCamera(const QString& name) const override { return static_cast<int>(cameraNames.indexOf(name)); }
    int FindFormat(const QString&) const override { return -1; }
    std::optional<QString> ChosenFormat() const override { return std::nullopt; }
    void ClearChoice() override { selected = -1; }

    void SetUp() override
    {
        // The simulated backend appends one tab-separated line per control write to this file:
        // camera, group, control index, value, flag.
        tracePath = dir.filePath(QStringLiteral("trace.log")).toStdString();
        // Studio has Brightness from -64 to 64, white balance with an auto flag (caps 3) and Focus
        // in steps of 5; Desk has no controls at all.
        const std::string cameras = R"({"cameras": [
          {"name": "Studio",
           "video_proc_amp": {"Brightness": {"min": -64, "max": 64, "step": 1, "default": 0, "caps": 2},
                              "WhiteBalance": {"min": 2800, "max": 6500, "step": 10, "default": 4600, "caps": 3}},
           "camera_control": {"Focus": {"min": 0, "max": 255, "step": 5, "default": 0, "caps": 3}}},
          {"name": "Desk"}
        ], "trace": ")" + tracePath +
                                    R"("})";
        backend = std::make_unique<simulated::Backend>(WriteFile(dir, QStringLiteral("cameras.json"), cameras));
        // Same order as the backend file, so index 0 is Studio and 1 is Desk.
        cameraNames = {QStringLiteral("Studio"), QStringLiteral("Desk")};
    }

    // The preset holds a reference to the panel, so it is destroyed first; the menu is rebuilt so
    // the new panel's items are the only ones on it.
    ControlPanelController& Create()
    {
        preset.reset();
        panel.reset();
        delete menu;
        menu = new QMenu(&window);
        ControlPanelOptions options;
        options.KeptValues.ConfigFolder = dir.filePath(QStringLiteral("config"));
        options.KeptValues.ExecutablePath = dir.filePath(QStringLiteral("lensorva"));
        // Both export and import get `chosenFile`, whatever the argument.
        options.KeptValues.ChooseControlValuesFile = [this](bool) { return chosenFile; };
        options.KeptValues.ControlValuesSaveDelayMs = 0;
        panel = std::make_unique<ControlPanelController>(*backend, log, status, params, AddControlValueItems(*menu),
                                                         options, *this, window);
        panel->BuildRows(window, videoHeader, cameraHeader);
        // Reads the kept-values choice from the config folder, so a second Create on the same
        // folder sees what the first saved.
        panel->KeptValues().LoadSetting();
        return *panel;
    }

    // Finds a menu item by its object name among the menu's children.
    QAction* Item(const char* name) const { return menu->findChild<QAction*>(QString::fromLatin1(name)); }

    QStringList TakeTrace()
    {
        // The file is removed after reading, so the next call returns only later writes.
        const QStringList lines = QString::fromStdString(ReadFile(tracePath)).split(u'\n', Qt::SkipEmptyParts);
        QFile::remove(QString::fromStdString(tracePath));
        return lines;
    }

    QTemporaryDir dir;
    std::string tracePath;
    std::unique_ptr<simulated::Backend> backend;
    QStringList cameraNames;
    // Studio is selected from the start.
    int selected = 0;
    QString chosenFile;
    RecordingLog log;
    RecordingStatus status;
    QWidget window;
    QLabel videoHeader{&window};
    QLabel cameraHeader{&window};
    QListWidget params{&window};
    QMenu* menu = nullptr;
    std::unique_ptr<ControlPanelController> panel;
    std::unique_ptr<PresetController> preset;
};

TEST_F(ControlPanelControllerTest, OperatorChangesReachTheDeviceAndTheStatusPanel)
{
    ControlPanelController& controls = Create();
    EXPECT_EQ(controls.BoundCamera(), -1);
    controls.LoadCameraControls(0);
    ASSERT_TRUE(controls.VideoProcAmp());
    ASSERT_TRUE(controls.CameraControl());
    EXPECT_EQ(params.count(), 18); // the header, ten and seven lines
    // Each line gives the control's name, range, step, default and caps flag.
    EXPECT_EQ(params.item(1)->text(), QStringLiteral("VideoProcAmp_Brightness: -64 到 64 (步進 1) default 0 flag:2"));
    // Index 6 of the camera control group is Focus, matching the 6 in the trace lines.
    QSlider* focus = controls.Rows().cameraControlSliders[6];
    QCheckBox* autoFocus = controls.Rows().cameraControlBoxes[6];
    EXPECT_TRUE(autoFocus->isChecked());
    TakeTrace();

    focus->setValue(133); // snapped to the step of 5, autofocus off, written in manual mode
    // 133 lies between 130 and 135 and snaps to 135.
    EXPECT_EQ(focus->value(), 135);
    EXPECT_FALSE(autoFocus->isChecked());
    EXPECT_EQ(TakeTrace().last(), QStringLiteral("Studio\tCameraControl\t6\t135\t2"));
    // The change is reported in status panel 2.
    EXPECT_FALSE(status.PanelText(2).isEmpty());

    controls.Rows().videoProcAmpBoxes[7]->setChecked(false); // white balance to manual
    // The camera file gave no white balance value, so the default 4600 is written with flag 2,
    // manual.
    EXPECT_EQ(TakeTrace(), (QStringList{"Studio\tVideoProcAmp\t7\t4600\t2"}));

    // A camera without controls unbinds both groups; the setters then do nothing.
    controls.LoadCameraControls(1);
    // The panel is bound to Desk even though neither group exists there.
    EXPECT_EQ(controls.BoundCamera(), 1);
    EXPECT_FALSE(controls.VideoProcAmp());
    controls.SetCameraControlValue(6, 10, false);
    controls.ResetToDefault();
    EXPECT_TRUE(TakeTrace().isEmpty());
    // ResetToDefault still logs its line although nothing was written.
    EXPECT_EQ(log.added.last(), QStringLiteral("System: All camera parameters reset to hardware defaults."));
}

TEST_F(ControlPanelControllerTest, KeptValuesComeBackInANewPanelAndTravelThroughFiles)
{
    Create();
    // Triggering a checkable action checks it before its handler runs, so keeping is on.
    Item("KeepControlValues1")->trigger(); // checks it and runs its handler
    ASSERT_TRUE(panel->KeptValues().Keeping());
    panel->LoadCameraControls(0);
    panel->Rows().videoProcAmpSliders[0]->setValue(20);
    // Flushing saves the kept value of 20 now.
    panel->KeptValues().FlushControlValues();
    // Another program changes the camera meanwhile.
    ASSERT_TRUE(panel->VideoProcAmp()->Set(0, 5, ControlFlagManual));

    // A new panel on the same settings reads the choice and restores the value on bind.
    ControlPanelController& again = Create();
    EXPECT_TRUE(Item("KeepControlValues1")->isChecked());
    TakeTrace();
    again.LoadCameraControls(0);
    // The camera now holds 5, so binding writes the kept 20 back.
    EXPECT_EQ(TakeTrace(), QStringList{"Studio\tVideoProcAmp\t0\t20\t2"}) << "only the kept value the camera lost";
    EXPECT_EQ(again.Rows().videoProcAmpSliders[0]->value(), 20);
    ASSERT_FALSE(log.added.filter(QStringLiteral("Control values: restored")).isEmpty());

    // Export through the menu item, change the device, import brings the value back.
    chosenFile = dir.filePath(QStringLiteral("profile.ini"));
    Item("ExportControlValues1")->trigger();
    EXPECT_TRUE(QFile::exists(chosenFile));
    // -5 makes the device differ from the exported 20.
    again.SetVideoProcAmpValue(0, -5, false);
    TakeTrace();
    Item("ImportControlValues1")->trigger();
    // contains, since import may write other controls as well.
    EXPECT_TRUE(TakeTrace().contains(QStringLiteral("Studio\tVideoProcAmp\t0\t20\t2")));
    // `shown` collects error texts meant for the operator; none may appear.
    EXPECT_TRUE(log.shown.isEmpty()) << log.shown.join(u'\n').toStdString();

    // With nothing bound a file request is refused with its reason, on the operator's screen.
    again.LoadCameraControls(-1);
    Item("ExportControlValues1")->trigger();
    EXPECT_EQ(log.shown, (QStringList{"No camera selected"}));
}

// The test is also the camera list the preset searches (the camera at `brio`, every
// format at 4), what it switches, and the view it sets; each is recorded.
class PresetControllerTest : public ControlPanelControllerTest, public ICameraSwitch, public IPresetView {
protected:
    // Binds a fresh panel to Studio, makes the toggle checkable since Run reads its checked state,
    // and records pauses instead of waiting.
    PresetController& CreatePreset(int brioAt)
    {
        Create().LoadCameraControls(0);
        toggle.setCheckable(true);
        brio = brioAt;
        preset = std::make_unique<PresetController>(toggle, *panel, log, *this, *this, *this,
                                                    [this](int ms) { calls << QStringLiteral("pause %1").arg(ms); });
        return *preset;
    }

    // Overrides the list lookup so the preset finds the camera at `brio`, or fails with an
    // exception when `failingList` is set.
    int FindCamera(const QString& name) const override
    {
        if (failingList)
            throw std::runtime_error("no camera list");
        // `calls` is mutable because this lookup is const.
        calls << QStringLiteral("find camera ") + name;
        return brio;
    }
    int FindFormat(const QString&) const override { return 4; }
    void SwitchCamera(int index) override { calls << QStringLiteral("switch %1").arg(index); }
    void StartFormat(int index) override { calls << QStringLiteral("start %1").arg(index); }
    void NormalView() override { calls << QStringLiteral("normal"); }
    void MirrorView() override { calls << QStringLiteral("mirror"); }

    QAction toggle;
    int brio = -1;
    bool failingList = false;
    mutable QStringList calls;
};

// With Studio selected and the camera found at 1, the preset switches to it, pauses twice, starts
// format 4 and mirrors; SwitchCamera only records, so the focus write still goes to Studio.
TEST_F(PresetControllerTest, OnSwitchesToTheCameraThenMirrorsAndFocuses)
{
    PresetController& on = CreatePreset(1);
    toggle.setChecked(true);
    TakeTrace();
    on.Run();
    EXPECT_EQ(calls,
              (QStringList{"find camera Logitech Brio", "switch 1", "pause 1000", "pause 1000", "start 4", "mirror"}));
    EXPECT_EQ(log.raw, (QStringList{"Bingo Logitech Brio found !! resolution idx_r->4"}));
    EXPECT_EQ(panel->Rows().cameraControlSliders[6]->value(), 135);
    EXPECT_EQ(TakeTrace().last(), QStringLiteral("Studio\tCameraControl\t6\t135\t2"));
}

// With `brio` at -1 the search ends at the log line; with the toggle off Run restores the normal
// view and resets the controls.
TEST_F(PresetControllerTest, OnWithoutTheCameraOnlyLogsAndOffResets)
{
    PresetController& onOff = CreatePreset(-1);
    toggle.setChecked(true);
    onOff.Run();
    EXPECT_EQ(calls, (QStringList{"find camera Logitech Brio"}));
    EXPECT_EQ(log.raw, (QStringList{"Currently this feature only support Logitech Brio"}));

    calls.clear();
    toggle.setChecked(false);
    onOff.Run();
    EXPECT_EQ(calls, (QStringList{"normal"}));
    EXPECT_EQ(log.added.last(), QStringLiteral("System: All camera parameters reset to hardware defaults."));
}

TEST_F(PresetControllerTest, AFailingStepReachesTheOperatorNotTheEventLoop)
{
    PresetController& applied = CreatePreset(1);
    toggle.setChecked(true);
    // The found camera equals the selection, so no switch or pause happens.
    selected = 1; // already selected: straight to the view
    applied.Run();
    EXPECT_EQ(calls.last(), QStringLiteral("mirror"));

    failingList = true;
    // Built without a pause function; its search throws, and Run must catch it and show the
    // exception's text.
    PresetController broken(toggle, *panel, log, *this, *this, *this);
    EXPECT_NO_THROW(broken.Run());
    EXPECT_EQ(log.shown, (QStringList{"no camera list"}));
}

} // namespace
} // namespace lensorva::test
