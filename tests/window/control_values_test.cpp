// SPDX-License-Identifier: GPL-3.0-or-later
// "Keep Control Values", export and import, and the remote commands that save and load them.
#include "camera/camera_combo_box.h"
#include "camera/camera_settings_dialog.h"
#include "camera/control_values.h"
#include "camera/kept_values_controller.h"
#include "support/ipc_window.h"
#include "support/test_support.h"
#include "support/window_parts.h"
#include "support/window_widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QSlider>
#include <QSpinBox>

#include <tuple>

namespace lensorva::test {
namespace {

// Brio: brightness manual only, white balance and focus with an auto mode. Amp only: a
// model with brightness and hue alone. Twins: one name, told apart by their serials.
const char* const kCameras = R"({"cameras": [
  {"name": "Brio",
   "video_proc_amp": {"Brightness": {"min": -64, "max": 64, "step": 1, "default": 0, "caps": 2},
                      "WhiteBalance": {"min": 2800, "max": 6500, "step": 10, "default": 4600, "caps": 3,
                                       "auto": false}},
   "camera_control": {"Focus": {"min": 0, "max": 255, "step": 5, "default": 0, "caps": 3}}},
  {"name": "Amp only",
   "video_proc_amp": {"Brightness": {"min": 0, "max": 255, "step": 1, "default": 128, "caps": 2},
                      "Hue": {"min": -10, "max": 10, "step": 1, "default": 0, "caps": 2}}}
], "trace": "TRACE"})";

// Two cameras with the same name and controls; only the serial differs, so kept values must be
// filed by serial.
const char* const kTwins = R"({"cameras": [
  {"name": "Twin", "serial": "A1",
   "video_proc_amp": {"Brightness": {"min": -64, "max": 64, "step": 1, "default": 0, "caps": 2}}},
  {"name": "Twin", "serial": "B2",
   "video_proc_amp": {"Brightness": {"min": -64, "max": 64, "step": 1, "default": 0, "caps": 2}}}
], "trace": "TRACE"})";

// Fixture over the two-camera list. Unlike the rows test, Start here does not drop an earlier
// window, so a second window comes only through Restart.
class ControlValuesTest : public IpcWindowTest {
protected:
    // Each test begins with the Brio and the Amp-only model unless it swaps the list before Start.
    void SetUp() override { UseCameras(kCameras); }

    // Replaces the simulated device list; a later rescan or start sees the new one.
    void UseCameras(std::string json) { WriteTracedCameras(std::move(json)); }

    // "Keep Control Values" as stored in the settings before the window starts.
    void StoreKeepSetting(bool keep)
    {
        // The folder must exist before WriteFile places the settings file in it.
        QDir().mkpath(dir.filePath("config/lensorva"));
        WriteFile(dir, "config/lensorva/Settings.ini",
                  std::string("[Controls]\nKeepControlValues=") + (keep ? "1" : "0") + "\n");
    }

    TForm1& Start()
    {
        TForm1Options options = DefaultOptions();
        // Messages are collected, and the chooser returns chosenFile, which tests set before
        // triggering import or export.
        options.ShowMessage = [this](const QString& text) { messages << text; };
        options.ChooseControlValuesFile = [this](bool) { return chosenFile; };
        // Forwards to runDialog only when it is set, so a test can install its dialog behaviour
        // after the window has started.
        options.RunCameraSettingsDialog = [this](TCameraSettingsDialog& dialog) {
            if (runDialog)
                runDialog(dialog);
        };
        return CreateWindow(options);
    }

    // Closes the window the normal way (which saves what is pending) and starts a new
    // process's worth of window and simulated devices.
    TForm1& Restart()
    {
        // Closing first lets the window save pending values, as at a normal exit; reset then
        // destroys it.
        form->close();
        form.reset();
        // Discards the old session's writes, so the next TakeTrace holds only the new start's.
        TakeTrace();
        return Start();
    }

    // Only the log lines about kept, imported or exported values, picked out by their common
    // prefix.
    QStringList ControlValueLines() const { return LoggedMessages().filter(QStringLiteral("Control values")); }

    QString CamerasFolder() const { return dir.filePath("config/lensorva/cameras"); }
    QString KeptFile(const QString& name, const QString& identity = QString()) const
    {
        // The path where a camera's kept values are filed. identity tells apart cameras that share
        // a name and is empty for the Brio.
        return QDir(CamerasFolder()).filePath(ControlValuesFileName(name, identity));
    }

    // The operator picks camera `index`.
    void Select(int index)
    {
        // Sets the index, then calls the change handler directly, as picking a camera in the box
        // would.
        Widget<TCameraComboBox>(*form, "cbCamera")->setCurrentIndex(index);
        form->cbCameraChange(Widget<TCameraComboBox>(*form, "cbCamera"));
    }

    // Row accessors by control index; the casts turn the int index into the size_t the shared
    // helpers take.
    QSlider* Amp(int i) const { return VideoProcAmpSlider(*form, static_cast<size_t>(i)); }
    QCheckBox* AmpBox(int i) const { return VideoProcAmpBox(*form, static_cast<size_t>(i)); }
    QSlider* Cam(int i) const { return CameraControlSlider(*form, static_cast<size_t>(i)); }
    QCheckBox* CamBox(int i) const { return CameraControlBox(*form, static_cast<size_t>(i)); }

    // The operator's work on the Brio: brightness 10, white balance 3000 then back to
    // auto, focus manual at 135.
    void AdjustBrio()
    {
        // Each step leaves a distinct kept value: brightness manual, white balance stored at 3000
        // with its box checked for auto, and focus manual at 135 against a default of 0.
        Amp(VideoProcAmp_Brightness)->setValue(10);
        Amp(VideoProcAmp_WhiteBalance)->setValue(3000);
        AmpBox(VideoProcAmp_WhiteBalance)->setChecked(true);
        Cam(CameraControl_Focus)->setValue(135);
    }

    QStringList messages;
    QString chosenFile;
    std::function<void(TCameraSettingsDialog&)> runDialog;
};

std::string ProfileRequest(const char* command, const QString& path)
{
    // Builds a request with the command and profile_path members; the path is inserted as written.
    return QStringLiteral(R"({"command": "%1", "profile_path": "%2"})").arg(QLatin1String(command), path).toStdString();
}

// The writes a restore makes on the Brio, in order: white balance's auto mode first, then
// brightness, then focus. The auto write ends in 1 and the manual ones end in 2.
const QStringList kBrioRestore = {"Brio\tVideoProcAmp\t7\t3000\t1", "Brio\tVideoProcAmp\t0\t10\t2",
                                  "Brio\tCameraControl\t6\t135\t2"};

TEST_F(ControlValuesTest, ValuesSurviveARestartAutoModesFirstAndThePanelShowsThem)
{
    // Keeping is on before the first start, so the values set below are saved on close.
    StoreKeepSetting(true);
    Start();
    EXPECT_TRUE(Widget<QAction>(*form, "KeepControlValues1")->isChecked());
    AdjustBrio();
    Restart();

    // Bound twice at start (by the enumeration, then by the last session): the first bind
    // writes each kept control the camera lost, auto modes first; the second finds them held.
    QStringList kept;
    // Keeps only the writes to the three adjusted controls; writes to any other control at start
    // are ignored.
    for (const QString& line : TakeTrace())
        if (line.startsWith("Brio\tVideoProcAmp\t0\t") || line.startsWith("Brio\tVideoProcAmp\t7\t") ||
            line.startsWith("Brio\tCameraControl\t6\t"))
            kept << line;
    // Exactly one restore's worth of writes: the second bind finds the values already held and
    // writes none of them again.
    EXPECT_EQ(kept, kBrioRestore);
    EXPECT_EQ(Amp(VideoProcAmp_Brightness)->value(), 10);
    EXPECT_EQ(Amp(VideoProcAmp_WhiteBalance)->value(), 3000);
    EXPECT_TRUE(AmpBox(VideoProcAmp_WhiteBalance)->isChecked());
    EXPECT_EQ(Cam(CameraControl_Focus)->value(), 135);
    // Focus is restored as manual, yet its box stays enabled because the camera offers an auto
    // mode.
    EXPECT_FALSE(CamBox(CameraControl_Focus)->isChecked());
    EXPECT_TRUE(CamBox(CameraControl_Focus)->isEnabled());
    // Both binds report, so the same line appears twice.
    EXPECT_EQ(ControlValueLines(), QStringList(2, "Control values: restored 3 of 3 for Brio"));

    // The kept file records the camera name and each value with its mode, e.g. white balance at
    // 3000 in auto.
    const std::string file = ReadFile(KeptFile("Brio").toStdString());
    EXPECT_NE(file.find("[Camera]\nName=Brio\n"), std::string::npos) << file;
    EXPECT_NE(file.find("VideoProcAmp_WhiteBalance=3000 auto\n"), std::string::npos) << file;
    EXPECT_NE(file.find("CameraControl_Focus=135 manual\n"), std::string::npos) << file;
}

TEST_F(ControlValuesTest, ValuesComeBackWhenTheCameraIsUnpluggedAndPluggedBackIn)
{
    StoreKeepSetting(true);
    Start();
    AdjustBrio();
    // An empty list followed by a rescan models unplugging; restoring the Brio's list and
    // rescanning again models plugging it back in.
    UseCameras(R"({"cameras": [], "trace": "TRACE"})");
    form->RescanAfterArrival();
    UseCameras(kCameras);
    TakeTrace();
    form->RescanAfterArrival();
    // The returning camera gets the same three writes, in the same order, as at start.
    EXPECT_EQ(TakeTrace().mid(0, 3), kBrioRestore);
    EXPECT_EQ(Amp(VideoProcAmp_Brightness)->value(), 10);
    EXPECT_EQ(ControlValueLines().last(), "Control values: restored 3 of 3 for Brio");
}

TEST_F(ControlValuesTest, TwoCamerasOfOneNameKeepTheirOwnValues)
{
    UseCameras(kTwins);
    StoreKeepSetting(true);
    Start();
    // Brightness is set to -5 on the first twin and, after switching, to 20 on the second.
    Amp(VideoProcAmp_Brightness)->setValue(-5);
    Select(1);
    Amp(VideoProcAmp_Brightness)->setValue(20);
    Restart();
    // After the restart the first twin is selected and shows its own -5.
    EXPECT_EQ(Amp(VideoProcAmp_Brightness)->value(), -5);
    Select(1);
    EXPECT_EQ(Amp(VideoProcAmp_Brightness)->value(), 20);
    // Switching to the second twin writes 20 exactly once.
    EXPECT_EQ(TakeTrace().filter("\t0\t20\t2").size(), 1);
    Select(0);
    EXPECT_EQ(Amp(VideoProcAmp_Brightness)->value(), -5);
    // One file for each twin, each named by its serial.
    EXPECT_TRUE(QFile::exists(KeptFile("Twin", "serial/A1")));
    EXPECT_TRUE(QFile::exists(KeptFile("Twin", "serial/B2")));
}

TEST_F(ControlValuesTest, SwitchedOffNothingIsKeptAndNothingReapplied)
{
    // What a start writes without any kept values...
    Start();
    // Baseline of a start's writes without keeping, compared further down.
    const QStringList plain = TakeTrace();
    EXPECT_FALSE(Widget<QAction>(*form, "KeepControlValues1")->isChecked()) << "off by default";
    AdjustBrio();
    form->close();
    // Closing with keeping off creates no cameras folder.
    EXPECT_FALSE(QDir(CamerasFolder()).exists()) << "nothing stored";

    // ...is what it writes with a kept file present while the item is off.
    QDir().mkpath(CamerasFolder());
    QFile file(KeptFile("Brio"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A kept file written by hand proves it is ignored, not merely absent.
    file.write("[Camera]\nName=Brio\n[Controls]\nVideoProcAmp_Brightness=10 manual\n");
    file.close();
    form.reset();
    TakeTrace();
    Start();
    // Identical writes and the default brightness of 0 show the file was not applied.
    EXPECT_EQ(TakeTrace(), plain);
    EXPECT_EQ(Amp(VideoProcAmp_Brightness)->value(), 0);
    EXPECT_TRUE(ControlValueLines().isEmpty());
    const std::string settings = ReadFile(dir.filePath("config/lensorva/Settings.ini").toStdString());
    // The setting was never chosen, so it is absent from the file rather than stored as 0.
    EXPECT_EQ(settings.find("KeepControlValues"), std::string::npos) << "the setting is written only when chosen";
}

TEST_F(ControlValuesTest, TheItemIsSavedAtOnceAndKeepsFromThen)
{
    Start();
    // The first trigger turns keeping on and writes the setting immediately.
    Widget<QAction>(*form, "KeepControlValues1")->trigger();
    EXPECT_NE(ReadFile(dir.filePath("config/lensorva/Settings.ini").toStdString()).find("KeepControlValues=1"),
              std::string::npos);
    Amp(VideoProcAmp_Brightness)->setValue(7);
    // Flushing writes pending kept values now instead of at close.
    Part<KeptValuesController>(*form).FlushControlValues();
    EXPECT_NE(ReadFile(KeptFile("Brio").toStdString()).find("VideoProcAmp_Brightness=7 manual"), std::string::npos);

    // The second trigger turns keeping off, so the 8 set afterwards must not reach the file, which
    // still holds 7.
    Widget<QAction>(*form, "KeepControlValues1")->trigger();
    EXPECT_NE(ReadFile(dir.filePath("config/lensorva/Settings.ini").toStdString()).find("KeepControlValues=0"),
              std::string::npos);
    Amp(VideoProcAmp_Brightness)->setValue(8);
    Part<KeptValuesController>(*form).FlushControlValues();
    EXPECT_NE(ReadFile(KeptFile("Brio").toStdString()).find("VideoProcAmp_Brightness=7 manual"), std::string::npos);
}

TEST_F(ControlValuesTest, ARefusedValueIsLoggedAndTheRestStillApplied)
{
    QDir().mkpath(CamerasFolder());
    // Four entries: brightness 500 lies outside -64..64, focus 135 fits, zoom is not among the
    // Brio's controls, and hue "lots" is not a number.
    WriteFile(dir, "config/lensorva/cameras/" + ControlValuesFileName("Brio", ""),
              "[Camera]\nName=Brio\n[Controls]\nVideoProcAmp_Brightness=500 manual\nCameraControl_Focus=135 manual\n"
              "CameraControl_Zoom=3 manual\nVideoProcAmp_Hue=lots\n");
    StoreKeepSetting(true);
    Start();
    // The count of 3 covers the readable entries (brightness, focus and zoom). Hue is listed apart
    // as unreadable, and only focus is restored.
    EXPECT_EQ(ControlValueLines(),
              QStringList{"Control values: restored 1 of 3 for Brio; refused: VideoProcAmp_Brightness; "
                          "not on this camera: CameraControl_Zoom; unreadable: VideoProcAmp_Hue"});
    EXPECT_EQ(Cam(CameraControl_Focus)->value(), 135);
    // 0 is the Brio's default brightness, so after the refusal the panel shows the camera's own
    // value.
    EXPECT_EQ(Amp(VideoProcAmp_Brightness)->value(), 0) << "the device kept its own value, and the panel shows it";
}

TEST_F(ControlValuesTest, ResetAndTheSettingsDialogAreKept)
{
    StoreKeepSetting(true);
    Start();
    AdjustBrio();
    // The reset follows the adjustments, so the kept file must show the defaults with their modes,
    // not the adjusted values.
    form->Action_Reset_to_DefaultExecute(nullptr);
    Part<KeptValuesController>(*form).FlushControlValues();
    std::string file = ReadFile(KeptFile("Brio").toStdString());
    EXPECT_NE(file.find("VideoProcAmp_Brightness=0 manual"), std::string::npos) << file;
    EXPECT_NE(file.find("VideoProcAmp_WhiteBalance=4600 auto"), std::string::npos) << file;
    EXPECT_NE(file.find("CameraControl_Focus=0 auto"), std::string::npos) << file;

    // A value written in the dialog is kept, so the reload after it shows that value.
    runDialog = [](TCameraSettingsDialog& dialog) {
        const auto* brightness = dialog.RowOf(0x00);
        ASSERT_TRUE(brightness && brightness->spinBox);
        brightness->spinBox->setValue(-20);
        const auto* focusAuto = dialog.RowOf(0x186);
        ASSERT_TRUE(focusAuto && focusAuto->checkBox);
        focusAuto->checkBox->setChecked(false);
    };
    form->Action_ShowNativePropertyDialogExecute(nullptr);
    // The panel reflects the dialog's writes once it returns.
    EXPECT_EQ(Amp(VideoProcAmp_Brightness)->value(), -20);
    EXPECT_FALSE(CamBox(CameraControl_Focus)->isChecked());
    // Both dialog writes reach the kept file, just as panel writes do.
    Part<KeptValuesController>(*form).FlushControlValues();
    file = ReadFile(KeptFile("Brio").toStdString());
    EXPECT_NE(file.find("VideoProcAmp_Brightness=-20 manual"), std::string::npos) << file;
    EXPECT_NE(file.find("CameraControl_Focus=0 manual"), std::string::npos) << file;
}

TEST_F(ControlValuesTest, ExportedValuesImportOnAnotherModelWhereTheyFit)
{
    // Keeping stays off in this test; export and import work without it.
    Start();
    AdjustBrio();
    chosenFile = dir.filePath("brio.ini");
    Widget<QAction>(*form, "ExportControlValues1")->trigger();
    EXPECT_TRUE(messages.isEmpty()) << messages.join("; ").toStdString();
    // The file must parse back into the camera's name and values, with white balance keeping its
    // auto flag.
    const auto exported = ParseControlValues(QByteArray::fromStdString(ReadFile(chosenFile.toStdString())));
    ASSERT_TRUE(exported);
    EXPECT_EQ(exported->cameraName, "Brio");
    EXPECT_EQ(exported->videoProcAmp[VideoProcAmp_WhiteBalance], (KeptControl{3000, true}));

    // The Amp-only model has brightness but neither white balance nor focus.
    Select(1);
    TakeTrace();
    Widget<QAction>(*form, "ImportControlValues1")->trigger();
    // Only brightness fits, so exactly one write, of 10, reaches the other model.
    EXPECT_EQ(TakeTrace(), QStringList{"Amp only\tVideoProcAmp\t0\t10\t2"});
    EXPECT_EQ(Amp(VideoProcAmp_Brightness)->value(), 10);
    // Of the 3 entries in the file, 1 is imported and the two that do not fit are named.
    EXPECT_EQ(ControlValueLines().last(), "Control values: imported 1 of 3 from " + chosenFile +
                                              "; not on this camera: VideoProcAmp_WhiteBalance, CameraControl_Focus");
    EXPECT_FALSE(QDir(CamerasFolder()).exists()) << "importing keeps nothing while the item is off";

    // Cancelling the dialog does nothing; a file that is not one is reported.
    chosenFile.clear();
    Widget<QAction>(*form, "ImportControlValues1")->trigger();
    EXPECT_TRUE(messages.isEmpty());
    // A short binary file named photo.jpg must be reported through ShowMessage as not a control
    // values file.
    chosenFile = QString::fromStdString(WriteFile(dir, "photo.jpg", std::string("\xff\xd8\xff\xe0\0\0", 6)));
    Widget<QAction>(*form, "ImportControlValues1")->trigger();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(chosenFile + " is not a control values file")) << messages[0].toStdString();
}

TEST_F(ControlValuesTest, ExportAddsTheExtensionANameLacksAndConfirms)
{
    Start();
    // Pairs of chosen name and expected file: a name without an extension gets ".ini", and an
    // existing extension is left as it is.
    const std::tuple<const char*, const char*> cases[] = {
        {"brio", "brio.ini"}, {"brio.values", "brio.values"}, {"saved.ini", "saved.ini"}};
    for (const auto& [name, written] : cases) {
        chosenFile = dir.filePath(QString::fromLatin1(name));
        Widget<QAction>(*form, "ExportControlValues1")->trigger();
        const QString file = dir.filePath(QString::fromLatin1(written));
        EXPECT_TRUE(ParseControlValues(QByteArray::fromStdString(ReadFile(file.toStdString())))) << written;
        EXPECT_EQ(ControlValueLines().last(), "Control values: exported to " + file);
    }
    // The bare "brio" choice must not leave a file under that name.
    EXPECT_FALSE(QFile::exists(dir.filePath("brio"))) << "only the completed name is written";
    EXPECT_TRUE(messages.isEmpty()) << messages.join("; ").toStdString();
}

TEST_F(ControlValuesTest, ExportWritesWhatTheCameraHoldsNotThePanelsPositions)
{
    Start();
    AdjustBrio();
    // The device changes behind the panel (a setter that does not move the slider).
    form->SetVideoProcAmpValue(VideoProcAmp_Brightness, 20, false);
    ASSERT_EQ(Amp(VideoProcAmp_Brightness)->value(), 10) << "the panel still shows the earlier value";
    TakeTrace();
    chosenFile = dir.filePath("brio.ini");
    Widget<QAction>(*form, "ExportControlValues1")->trigger();
    // Export only reads from the camera, so no write may appear.
    EXPECT_TRUE(TakeTrace().isEmpty()) << "reading writes nothing";
    const auto exported = ParseControlValues(QByteArray::fromStdString(ReadFile(chosenFile.toStdString())));
    ASSERT_TRUE(exported);
    // Brightness is the device's 20, not the slider's 10, and the three adjusted controls are the
    // only entries.
    EXPECT_EQ(exported->videoProcAmp[VideoProcAmp_Brightness], (KeptControl{20, false}));
    EXPECT_EQ(exported->videoProcAmp[VideoProcAmp_WhiteBalance], (KeptControl{3000, true}));
    EXPECT_EQ(exported->cameraControl[CameraControl_Focus], (KeptControl{135, false}));
    EXPECT_EQ(exported->Count(), 3);
}

TEST_F(ControlValuesTest, ACorruptKeptFileIsReportedIgnoredAndNeverOverwrittenSilently)
{
    // Bytes that do not form a readable kept file.
    const std::string junk = "[Camera\x01\x02\xff\n";
    QDir().mkpath(CamerasFolder());
    WriteFile(dir, "config/lensorva/cameras/" + ControlValuesFileName("Brio", ""), junk);
    StoreKeepSetting(true);
    Start();
    const QStringList lines = ControlValueLines();
    ASSERT_EQ(lines.size(), 1);
    // The report names the file that cannot be read.
    EXPECT_TRUE(lines[0].contains("cannot be read") && lines[0].contains(KeptFile("Brio"))) << lines[0].toStdString();
    EXPECT_EQ(Amp(VideoProcAmp_Brightness)->value(), 0) << "defaults, as without kept values";

    // A change after the failed read; flushing must not simply overwrite the unreadable file.
    Amp(VideoProcAmp_Brightness)->setValue(12);
    Part<KeptValuesController>(*form).FlushControlValues();
    // The unreadable file is moved aside with a ".corrupt" suffix and its content unchanged, and a
    // fresh file holds the new value.
    EXPECT_TRUE(ControlValueLines().last().contains("moved to " + KeptFile("Brio") + ".corrupt"));
    EXPECT_EQ(ReadFile((KeptFile("Brio") + ".corrupt").toStdString()), junk);
    EXPECT_NE(ReadFile(KeptFile("Brio").toStdString()).find("VideoProcAmp_Brightness=12 manual"), std::string::npos);
}

TEST_F(ControlValuesTest, TheRemoteCommandsSaveAndLoadWithTheirOwnStatus)
{
    StoreKeepSetting(true);
    Start();
    const QString path = dir.filePath("remote.ini");
    Amp(VideoProcAmp_Brightness)->setValue(33);
    // Each request answers with the command's own status followed by "OK: Parameters updated".
    EXPECT_EQ(Statuses(ProfileRequest("SAVE_PROFILE", path)),
              (QStringList{"OK: Control values saved", "OK: Parameters updated"}));
    EXPECT_NE(ReadFile(path.toStdString()).find("VideoProcAmp_Brightness=33 manual"), std::string::npos);

    // Brightness goes back to 0, so loading the profile must write 33 again.
    Amp(VideoProcAmp_Brightness)->setValue(0);
    TakeTrace();
    // The path may stand anywhere, and the member's name in any case.
    EXPECT_EQ(Statuses(QStringLiteral(R"({"profile_path": "%1", "Command": "LOAD_PROFILE"})").arg(path).toStdString()),
              (QStringList{"OK: Control values loaded", "OK: Parameters updated"}));
    EXPECT_TRUE(TakeTrace().contains("Brio\tVideoProcAmp\t0\t33\t2"));
    EXPECT_EQ(Amp(VideoProcAmp_Brightness)->value(), 33);
    Part<KeptValuesController>(*form).FlushControlValues();
    EXPECT_NE(ReadFile(KeptFile("Brio").toStdString()).find("VideoProcAmp_Brightness=33 manual"), std::string::npos)
        << "a loaded value is kept like any other write";

    // Each failure gives an error first: a missing path, a file that does not exist, a folder that
    // does not exist, and command values in the wrong case or with an extra letter, which count as
    // unknown.
    const std::pair<std::string, QStringList> cases[] = {
        {R"({"command": "LOAD_PROFILE"})", {"Error: No profile_path given", "OK: Parameters updated"}},
        {ProfileRequest("LOAD_PROFILE", dir.filePath("missing.ini")),
         {"Error: " + dir.filePath("missing.ini") + " is not a control values file", "OK: Parameters updated"}},
        {ProfileRequest("SAVE_PROFILE", dir.filePath("no/such/folder/x.ini")),
         {"Error: Cannot write " + dir.filePath("no/such/folder/x.ini"), "OK: Parameters updated"}},
        {ProfileRequest("save_profile", path), {"Error: unknown command save_profile", "OK: Parameters updated"}},
        {ProfileRequest("SAVE_PROFILES", path), {"Error: unknown command SAVE_PROFILES", "OK: Parameters updated"}},
    };
    for (const auto& [request, statuses] : cases)
        EXPECT_EQ(Statuses(request), statuses) << request;
}

TEST_F(ControlValuesTest, WithoutACameraTheRemoteCommandsSaySo)
{
    UseCameras(R"({"cameras": [], "trace": "TRACE"})");
    Start();
    // With an empty camera list the request is refused as having no camera selected, still
    // followed by the parameter status.
    EXPECT_EQ(Statuses(R"({"command": "SAVE_PROFILE", "profile_path": "/tmp/x.ini"})"),
              (QStringList{"Error: No camera selected", "OK: Parameters updated"}));
}

} // namespace
} // namespace lensorva::test
