// SPDX-License-Identifier: GPL-3.0-or-later
// The background keeper on simulated cameras: kept values written when a camera appears,
// held against other programs (edits of the cameras file), and left to a window that has
// the camera bound.
#include "camera/control_values.h"
#include "keeper/keeper_controller.h"
#include "support/event_wait.h"
#include "support/recording_sinks.h"
#include "support/test_support.h"
#include "support/window_fixture.h"
#include "support/window_parts.h"
#include "support/window_widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSlider>

namespace lensorva::test {
namespace {

// Brightness manual only; white balance with an auto mode. `brightness`, `balance` and
// `automatic` are what the camera holds as another program left it ("" where it holds
// its default).
std::string Brio(const std::string& brightness = "", const std::string& balance = "", const std::string& automatic = "")
{
    // An empty argument adds no "value" member, so the simulated camera holds the control's
    // default; Brio("30") ends Brightness with `"caps": 2, "value": 30}`.
    const std::string held = brightness.empty() ? "" : R"(, "value": )" + brightness;
    // The white balance value and its auto member are appended independently, so Brio("", "",
    // "false") gives only `, "auto": false`: manual, at the default 4600.
    std::string balanceHeld = balance.empty() ? "" : R"(, "value": )" + balance;
    if (!automatic.empty())
        balanceHeld += R"(, "auto": )" + automatic;
    // The raw strings break after "caps" so that each held piece lands inside that control's
    // braces, before they close.
    return R"({"name": "Brio",
   "video_proc_amp": {"Brightness": {"min": -64, "max": 64, "step": 1, "default": 0, "caps": 2)" +
           held + R"(},
                      "WhiteBalance": {"min": 2800, "max": 6500, "step": 10, "default": 4600, "caps": 3)" +
           balanceHeld + R"(}}})";
}

// Cameras("") yields an empty list, which these tests use for an unplugged camera.
std::string Cameras(const std::string& cameras)
{
    return R"({"cameras": [)" + cameras + R"(], "trace": "TRACE"})";
}

// Brightness 10 manual and white balance 4000 auto: the values the set-back lines and the trace
// expectations below are checked against, such as "10 -> 30; set back to 10".
const char* const kKeptBrio = "[Camera]\nName=Brio\n[Controls]\n"
                              "VideoProcAmp_Brightness=10 manual\nVideoProcAmp_WhiteBalance=4000 auto\n";

// Each test writes Settings.ini and the kept file into the fixture's folder, then starts a keeper
// with its own backend that reads the same cameras file as any window the test creates.
class KeeperTest : public WindowTest {
protected:
    void SetUp() override
    {
        // StoreKept saves into config/lensorva/cameras; claims is the folder that the keeper and a
        // window share in the claim test.
        QDir().mkpath(dir.filePath("config/lensorva/cameras"));
        QDir().mkpath(dir.filePath("claims"));
        // Set before StartKeeper, whose backend is built from this path.
        camerasPath = dir.filePath(QStringLiteral("cameras.json")).toStdString();
    }

    void StoreSettings(bool keep, bool hold)
    {
        // Both keys go under [Controls] as 0 or 1, and the whole file is rewritten on each call.
        WriteFile(dir, "config/lensorva/Settings.ini",
                  std::string("[Controls]\nKeepControlValues=") + (keep ? "1" : "0") + "\nHold=" + (hold ? "1" : "0") +
                      "\n");
    }

    // Saved as another instance saves it: a new file renamed over the old one.
    void StoreKept(const std::string& text)
    {
        // The name comes from ControlValuesFileName, so it matches the file the keeper reads for
        // "Brio".
        const QString name = QDir(dir.filePath("config/lensorva/cameras")).filePath(ControlValuesFileName("Brio", ""));
        WriteFile(dir, "kept.tmp", text);
        // QFile::rename fails when the target exists, so the old file is removed first; the keeper
        // sees the file replaced rather than edited in place.
        QFile::remove(name);
        ASSERT_TRUE(QFile::rename(dir.filePath("kept.tmp"), name));
    }

    void StartKeeper(HoldRules rules = {})
    {
        KeeperOptions options;
        options.ConfigFolder = dir.filePath("config");
        options.ExecutablePath = dir.filePath("lensorva");
        options.ClaimFolder = dir.filePath("claims");
        // No delay after a camera appears, so the tests' waits stay short.
        options.ArrivalDelayMs = 0;
        options.Hold = rules;
        // The fixture keeps the backend so that tests can ask it for CameraNames.
        keeperBackend = std::make_shared<simulated::Backend>(camerasPath);
        keeper = std::make_unique<KeeperController>(*keeperBackend, keeperLog, options);
        // Start writes at once to cameras already present: the first test reads the trace right
        // after it, without waiting.
        keeper->Start();
    }

    // Waits for the trace to hold `count` lines since the last take.
    QStringList WaitForTrace(int count)
    {
        QStringList lines;
        // TakeTrace hands out only lines added since its last call, so they are collected across
        // polls; the result may exceed `count`, and after a timeout it holds whatever arrived,
        // which makes the comparison fail with the actual lines.
        WaitUntil([&] {
            lines += TakeTrace();
            return lines.size() >= count;
        });
        return lines;
    }
    bool WaitForLog(const QString& line)
    {
        // Searches every line logged so far, not just new ones, so a line logged earlier already
        // satisfies the wait.
        return WaitUntil([&] { return keeperLog.added.contains(line); });
    }

    RecordingLog keeperLog;
    std::shared_ptr<simulated::Backend> keeperBackend;
    // Declared last so it is destroyed first: the keeper holds references to the backend and to
    // keeperLog, both declared above it.
    std::unique_ptr<KeeperController> keeper;
};

TEST_F(KeeperTest, WritesKeptValuesAtStartWhenACameraAppearsAndWhenTheFileChanges)
{
    // Keep on, hold off: writes happen only when a camera appears or the kept file changes.
    StoreSettings(true, false);
    StoreKept(kKeptBrio);
    WriteTracedCameras(Cameras(""));
    StartKeeper();
    EXPECT_EQ(TakeTrace(), QStringList()) << "no camera, nothing written";

    // Plugged in, white balance manual: the auto mode first, then the value, one write each.
    WriteTracedCameras(Cameras(Brio("", "", "false")));
    // The camera holds brightness at its default 0 and white balance manual, both unlike the kept
    // file, so both controls are written.
    EXPECT_EQ(WaitForTrace(2), (QStringList{"Brio\tVideoProcAmp\t7\t4000\t1", "Brio\tVideoProcAmp\t0\t10\t2"}));
    // "2 of 2": every kept control was written.
    EXPECT_TRUE(WaitForLog("Kept values written to Brio: 2 of 2"));

    // Another instance saved a new brightness: only that control is written.
    StoreKept("[Camera]\nName=Brio\n[Controls]\nVideoProcAmp_Brightness=-20 manual\n"
              "VideoProcAmp_WhiteBalance=4000 auto\n");
    // White balance was already set to 4000 auto by the previous write, so only the new brightness
    // -20 goes out.
    EXPECT_EQ(WaitForTrace(1), QStringList{"Brio\tVideoProcAmp\t0\t-20\t2"});

    // A keeper started with the camera plugged in writes at once what it lacks.
    keeper.reset();
    WriteTracedCameras(Cameras(""));
    WriteTracedCameras(Cameras(Brio("5", "", "false")));
    TakeTrace();
    StartKeeper();
    // The kept brightness is now -20, from the file saved above.
    EXPECT_EQ(TakeTrace(), (QStringList{"Brio\tVideoProcAmp\t7\t4000\t1", "Brio\tVideoProcAmp\t0\t-20\t2"}));
}

TEST_F(KeeperTest, WithoutKeepControlValuesNothingIsWritten)
{
    // Hold on but keep off: nothing is written, not even the set-back of the change to 30.
    StoreSettings(false, true);
    StoreKept(kKeptBrio);
    WriteTracedCameras(Cameras(Brio()));
    StartKeeper();
    WriteTracedCameras(Cameras(Brio("30")));
    ProcessEventsFor(400);
    EXPECT_EQ(TakeTrace(), QStringList());
}

TEST_F(KeeperTest, AnOutsideChangeIsSetBackOnceAndAnAutoModeAtWorkIsLeftAlone)
{
    StoreSettings(true, true);
    StoreKept(kKeptBrio);
    WriteTracedCameras(Cameras(Brio()));
    StartKeeper();
    // Drops the writes made when the keeper started: brightness 0 -> 10 and white balance to auto.
    TakeTrace();

    struct Step {
        const char* what;
        std::string cameras;
        QStringList writes;
        QString log;
    };
    // The steps run in order on one camera; brightness stays at 30 in the later steps, and no
    // second set-back is expected for that unchanged value.
    const Step steps[] = {
        {"brightness changed",
         Brio("30"),
         {"Brio\tVideoProcAmp\t0\t10\t2"},
         "Brio: Brightness was changed by another program (10 -> 30); set back to 10"},
        {"white balance moved by its auto mode", Brio("30", "5200", "true"), {}, ""},
        {"white balance switched to manual",
         Brio("30", "5200", "false"),
         {"Brio\tVideoProcAmp\t7\t5200\t1"},
         "Brio: WhiteBalance was changed by another program (auto -> 5200); set back to auto"},
    };
    // Step two expects no write and no log: the kept mode is auto, so the auto mode moving the
    // value to 5200 is not an outside change. In step three the set-back carries the camera's 5200
    // rather than the kept 4000, as it restores the mode.
    for (const Step& step : steps) {
        WriteTracedCameras(Cameras(step.cameras));
        if (!step.writes.isEmpty()) {
            // Only steps that expect writes wait for them; the rest go straight to the quiet
            // period.
            EXPECT_EQ(WaitForTrace(static_cast<int>(step.writes.size())), step.writes) << step.what;
        }
        // Once: nothing more follows the set-back.
        ProcessEventsFor(400);
        // After 400 ms the trace must be empty: no repeated set-back, and for step two no write at
        // all.
        EXPECT_EQ(TakeTrace(), QStringList()) << step.what;
        if (!step.log.isEmpty()) {
            // The log is checked after the quiet period; on failure the whole log is printed.
            EXPECT_TRUE(keeperLog.added.contains(step.log)) << step.what << "\n"
                                                            << keeperLog.added.join("\n").toStdString();
        }
    }
}

TEST_F(KeeperTest, AControlChangedBackOverAndOverIsNoLongerHeldAndSaidOnce)
{
    StoreSettings(true, true);
    StoreKept(kKeptBrio);
    WriteTracedCameras(Cameras(Brio()));
    HoldRules rules;
    // A short set-back delay lets the six outside changes fit in the test's time.
    rules.setBackDelayMs = 20;
    StartKeeper(rules);
    TakeTrace();
    const QString stopped = "Brio: stopped holding Brightness: another program keeps changing it";
    // Each change uses a new value, 21 to 25, so each counts as a fresh outside change and is set
    // back to 10.
    for (int change = 1; change <= 5; ++change) {
        WriteTracedCameras(Cameras(Brio(std::to_string(20 + change))));
        EXPECT_EQ(WaitForTrace(1), QStringList{"Brio\tVideoProcAmp\t0\t10\t2"}) << "change " << change;
    }
    // The sixth change stops the hold: the stop line is logged and nothing is written. The seventh
    // must also be left alone without a second stop line.
    for (int change = 6; change <= 7; ++change) {
        WriteTracedCameras(Cameras(Brio(std::to_string(20 + change))));
        if (change == 6) {
            EXPECT_TRUE(WaitForLog(stopped));
        }
        ProcessEventsFor(200);
        EXPECT_EQ(TakeTrace(), QStringList()) << "change " << change;
    }
    EXPECT_EQ(keeperLog.added.count(stopped), 1);

    // Plugged in again, the camera is held again.
    WriteTracedCameras(Cameras(""));
    // Waits until the keeper's own backend has seen the unplug, then lets events settle, so that
    // the replug counts as a new arrival.
    WaitUntil([&] { return keeperBackend->CameraNames().empty(); });
    ProcessEventsFor(100);
    WriteTracedCameras(Cameras(Brio("40")));
    // The stop lasted only until the unplug: the plugged-in camera with brightness 40 is set back
    // to 10 again.
    EXPECT_EQ(WaitForTrace(1), QStringList{"Brio\tVideoProcAmp\t0\t10\t2"});
}

TEST_F(KeeperTest, ACameraAWindowHasIsLeftToItAndTakenBackWhenTheWindowCloses)
{
    StoreSettings(true, false);
    StoreKept(kKeptBrio);
    WriteTracedCameras(Cameras(Brio()));
    StartKeeper();
    TakeTrace();

    TForm1Options options = DefaultOptions();
    // The window's claim folder is the keeper's ClaimFolder; through it the keeper learns that the
    // window has the camera.
    options.CameraClaimFolder = dir.filePath("claims");
    CreateWindow(options);
    EXPECT_TRUE(WaitForLog("Brio: a Lensorva window has it; left to the window"));
    // Drops whatever the window wrote when it opened.
    TakeTrace();

    // Saved by another instance while the window has the camera: the keeper writes nothing.
    StoreKept("[Camera]\nName=Brio\n[Controls]\nVideoProcAmp_Brightness=-30 manual\n");
    ProcessEventsFor(400);
    EXPECT_EQ(TakeTrace(), QStringList());

    // Once the window is closed and destroyed, the keeper takes the camera back and writes the
    // saved brightness -30. That file names no white balance, so only one write follows.
    form->close();
    form.reset();
    EXPECT_EQ(WaitForTrace(1), QStringList{"Brio\tVideoProcAmp\t0\t-30\t2"});
}

// Runs the test with Hold off (false) and on (true); no keeper is started here, so any write comes
// from the window.
class WindowHoldTest : public KeeperTest, public testing::WithParamInterface<bool> { };

TEST_P(WindowHoldTest, TheWindowShowsAnOutsideChangeAndHoldsOnlyWhenAsked)
{
    const bool hold = GetParam();
    StoreSettings(true, hold);
    StoreKept(kKeptBrio);
    WriteTracedCameras(Cameras(Brio()));
    CreateWindow();
    // The menu item reflects the Hold key read from Settings.ini.
    EXPECT_EQ(Widget<QAction>(*form, "HoldKeptValues1")->isChecked(), hold);
    TakeTrace();
    QSlider* brightness = VideoProcAmpSlider(*form, VideoProcAmp_Brightness);
    // The window opened with the kept brightness 10 in force.
    ASSERT_EQ(brightness->value(), 10);

    WriteTracedCameras(Cameras(Brio("30")));
    if (hold) {
        EXPECT_EQ(WaitForTrace(1), QStringList{"Brio\tVideoProcAmp\t0\t10\t2"});
        EXPECT_TRUE(WaitUntil([&] { return brightness->value() == 10; }));
        EXPECT_TRUE(
            LoggedMessages().contains("Brio: Brightness was changed by another program (10 -> 30); set back to 10"));
    } else {
        // With hold off, the slider and its value label follow the camera's 30, and nothing is
        // written back.
        EXPECT_TRUE(WaitUntil([&] { return brightness->value() == 30; })) << "the row shows what the camera holds";
        EXPECT_EQ(Widget<QLabel>(*form, "Value_VideoProcAmp_Brightness")->text(), "30")
            << "and so does the value beside it";
        ProcessEventsFor(400);
        EXPECT_EQ(TakeTrace(), QStringList()) << "shown, never written";
    }
}

INSTANTIATE_TEST_SUITE_P(HoldOnOrOff, WindowHoldTest, testing::Bool());

TEST_F(KeeperTest, HoldKeptValuesIsSavedAtOnce)
{
    StoreSettings(true, false);
    WriteTracedCameras(Cameras(Brio()));
    CreateWindow();
    QAction* item = Widget<QAction>(*form, "HoldKeptValues1");
    EXPECT_FALSE(item->isChecked()) << "off by default";
    // Each trigger rewrites Settings.ini at once; the window is never closed before reading.
    item->trigger();
    EXPECT_NE(ReadFile(dir.filePath("config/lensorva/Settings.ini").toStdString()).find("Hold=1"), std::string::npos);
    item->trigger();
    EXPECT_NE(ReadFile(dir.filePath("config/lensorva/Settings.ini").toStdString()).find("Hold=0"), std::string::npos);
}

} // namespace
} // namespace lensorva::test

namespace lensorva::test {
namespace {

TEST_F(KeeperTest, KeepValuesInTheBackgroundInstallsAndRemovesTheAutostartEntry)
{
    WriteTracedCameras(Cameras(Brio()));
    QStringList started;
    TForm1Options options = DefaultOptions();
    options.AutostartFolder = dir.filePath("autostart");
    // Replaces launching the keeper: it records the program path and reports success.
    options.StartKeeper = [&](const QString& program) {
        started << program;
        return true;
    };
    CreateWindow(options);
    QAction* item = Widget<QAction>(*form, "KeepValuesInBackground1");
    const QString entry = dir.filePath("autostart/io.github.lensorva.Keeper.desktop");
    EXPECT_FALSE(item->isChecked());

    item->trigger();
    EXPECT_TRUE(item->isChecked());
    // The autostart entry runs this executable with --keeper.
    EXPECT_NE(ReadFile(entry.toStdString()).find("Exec=" + dir.filePath("lensorva").toStdString() + " --keeper\n"),
              std::string::npos);
    EXPECT_EQ(started, QStringList{dir.filePath("lensorva")}) << "and started now";

    // The next window finds it installed; unticked, it is gone.
    form.reset();
    // The new window ticks the item because the entry exists.
    CreateWindow(options);
    item = Widget<QAction>(*form, "KeepValuesInBackground1");
    EXPECT_TRUE(item->isChecked());
    item->trigger();
    EXPECT_FALSE(QFile::exists(entry));
    // Unticking removes the entry and starts nothing, so the count stays at 1.
    EXPECT_EQ(started.size(), 1);
}

} // namespace
} // namespace lensorva::test
