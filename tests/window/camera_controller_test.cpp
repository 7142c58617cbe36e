// SPDX-License-Identifier: GPL-3.0-or-later
// The camera and format lists' controller without the main window: lists made
// here, a log that records, and in place of the other features the test itself,
// recording what they were asked.
#include "camera/arrival_scheduler.h"
#include "camera/bound_controls.h"
#include "camera/camera_combo_box.h"
#include "camera/camera_controller.h"
#include "camera/capture_control.h"
#include "camera/format_list_box.h"
#include "platform/device_monitor.h"
#include "platform/simulated/simulated_backend.h"
#include "support/event_wait.h"
#include "support/printers.h"
#include "support/recording_sinks.h"
#include "support/test_support.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <stdexcept>

namespace lensorva::test {
namespace {

// Tests the controller that fills the camera combo box and format list without building the main
// window. The fixture makes the real lists and a recording log, and stands in for capture, the
// control panel and the session by implementing their interfaces itself, so every call the
// controller makes on them lands in `calls` as text. A pluggable simulated backend reads cameras
// from a JSON file the test can rewrite, and hands out a device monitor on which the test raises
// arrival and removal events. The cameras below give the second camera two formats, so its format
// list differs from the first camera's.
const char* const kCameras = R"({"cameras": [
  {"name": "Front", "formats": [{"width": 64, "height": 48, "fourcc": "MJPG"}]},
  {"name": "Side", "formats": [{"width": 32, "height": 24, "fourcc": "YUY2"},
                               {"width": 16, "height": 12, "fourcc": "RGB24"}]}]})";

// Simulated cameras whose monitor the test raises events on; or none at all.
class PluggableBackend : public simulated::Backend {
public:
    using Backend::Backend;
    std::unique_ptr<IDeviceMonitor> CreateMonitor() override
    {
        // With `monitored` cleared the backend offers no monitor, which the controller must report
        // rather than dereference.
        if (!monitored)
            return nullptr;
        auto created = std::make_unique<IDeviceMonitor>();
        monitor = created.get();
        return created;
    }
    bool monitored = true;
    IDeviceMonitor* monitor = nullptr; // owned by the controller
};

// The fixture is itself the capture control, the bound controls and the session, so the
// controller's calls arrive here and are recorded in order.
class CameraControllerTest : public testing::Test,
                             public ICaptureControl,
                             public IBoundControls,
                             public ICameraSession {
protected:
    // Each call replaces any earlier controller, destroying it; the loop in the camera-choice test
    // relies on this for a fresh controller per case.
    CameraController& Create()
    {
        // The fixture is passed three times, once for each interface it implements.
        controller =
            std::make_unique<CameraController>(backend, log, cameras, formats, CameraDelays{0, 0}, *this, *this, *this);
        return *controller;
    }

    // Capture
    bool Capturing() const override { return capturing; }
    // Records the format list's selection at the moment of the start, so a test sees which format
    // a restart used, e.g. "start 0" after Enter on the first entry.
    void Start() override { calls << QStringLiteral("start %1").arg(formats.ItemIndex()); }
    void Stop() override
    {
        calls << "stop";
        // Clears the flag as a real stop would, so a later Capturing() reports false.
        capturing = false;
    }
    // The control panel, bound to no camera
    void LoadCameraControls(int index) override
    {
        // Lets a test make loading the controls fail and check that the error is shown in the log
        // instead of escaping into Qt.
        if (failingControls)
            throw std::runtime_error("controls unreadable");
        calls << QStringLiteral("controls %1").arg(index);
    }
    const std::string& BoundCameraId() const override { return boundId; }
    void CameraMoved(int index) override { calls << QStringLiteral("moved %1").arg(index); }
    // The session
    void StartWithSavedResolution() override { calls << "saved format"; }
    void LoadSettings() override { calls << "settings"; }

    // Item texts in list order, for comparing a list against a QStringList.
    QStringList Entries(const QComboBox& list) const
    {
        QStringList entries;
        for (int i = 0; i < list.count(); ++i)
            entries << list.itemText(i);
        return entries;
    }
    QStringList Entries(const QListWidget& list) const
    {
        QStringList entries;
        for (int i = 0; i < list.count(); ++i)
            entries << list.item(i)->text();
        return entries;
    }

    QTemporaryDir dir;
    // Members initialise in declaration order: the directory exists before the file is written
    // into it, and the path is ready before the backend below reads it.
    std::string camerasPath = WriteFile(dir, QStringLiteral("cameras.json"), kCameras);
    PluggableBackend backend{camerasPath};
    RecordingLog log;
    TCameraComboBox cameras;
    TFormatListBox formats;
    bool capturing = false;
    bool failingControls = false;
    std::string boundId;
    QStringList calls;
    // Declared last so it is destroyed first, before the backend, log and lists it was given.
    std::unique_ptr<CameraController> controller;
};

TEST_F(CameraControllerTest, EnumerationKeepsTheChosenCameraAndShowsItsFormatsAndControls)
{
    CameraController& camera = Create();
    camera.Action_EnumExecute();
    EXPECT_EQ(Entries(cameras), (QStringList{"Front", "Side"}));
    cameras.setCurrentIndex(1);
    // Only what the second enumeration causes is checked below.
    calls.clear();

    camera.Action_EnumExecute();
    EXPECT_EQ(cameras.currentIndex(), 1);
    EXPECT_EQ(Entries(formats), (QStringList{"Res: 32x24 | Format: YUY2 ", "Res: 16x12 | Format: RGB24 "}));
    EXPECT_EQ(formats.ItemIndex(), -1);
    // Re-enumerating loads only the controls of the kept camera; it neither stops a capture nor
    // starts the session's saved format.
    EXPECT_EQ(calls, QStringList{"controls 1"});
}

TEST_F(CameraControllerTest, TheOperatorsCameraChoiceStopsARunningCaptureFirst)
{
    struct Case {
        bool capturing;
        QStringList calls;
    };
    // Each case lists what a pick of the second camera records: a stop comes first only while
    // capturing.
    const Case cases[] = {
        {false, {"controls 1", "saved format"}},
        {true, {"stop", "controls 1", "saved format"}},
    };
    for (const Case& expected : cases) {
        Create().Action_EnumExecute();
        calls.clear();
        capturing = expected.capturing;
        cameras.setCurrentIndex(1);
        emit cameras.Change(); // what the list raises for the operator's pick
        EXPECT_EQ(calls, expected.calls) << "capturing: " << expected.capturing;
        EXPECT_EQ(Entries(formats).size(), 2);
    }
}

TEST_F(CameraControllerTest, EnterOnTheFormatListRestartsTheCaptureAndLogsTheChoice)
{
    Create().Action_EnumExecute();
    formats.SetItemIndex(0);
    capturing = true;
    calls.clear();
    // Enter restarts the capture on the selected format: a stop, then a start with index 0.
    QTest::keyClick(&formats, Qt::Key_Return);
    EXPECT_EQ(calls, (QStringList{"stop", "start 0"}));
    // The raw log receives the index and then the entry's text.
    EXPECT_EQ(log.raw, (QStringList{"0", "Res: 64x48 | Format: MJPG "}));
}

TEST_F(CameraControllerTest, AnErrorOfAnOperatorsChoiceIsShownNotThrownIntoQt)
{
    Create().Action_EnumExecute();
    failingControls = true;
    emit cameras.Change();
    // The exception from LoadCameraControls ends up as the shown message.
    EXPECT_EQ(log.shown, QStringList{"controls unreadable"});
}

TEST_F(CameraControllerTest, AnArrivalListsTheCamerasAgainAndRestoresTheSession)
{
    CameraController& camera = Create();
    camera.RegisterUSBNotification();
    ASSERT_TRUE(backend.monitor);
    EXPECT_EQ(camera.DeviceMonitor(), backend.monitor);
    camera.Action_EnumExecute();
    capturing = true;
    calls.clear();

    WriteFile(dir, QStringLiteral("cameras.json"),
              R"({"cameras": [{"name": "Front"}, {"name": "Side"}, {"name": "Top"}]})");
    emit backend.monitor->DeviceArrived();
    // The first log line comes from registration and is skipped; the arrival adds two more.
    EXPECT_EQ(log.added.mid(1),
              (QStringList{"USB Event: Device Plugged In (DBT_DEVICEARRIVAL)", "Scheduling re-scan in 2 seconds..."}));
    EXPECT_TRUE(calls.isEmpty()) << "the re-scan waits for its worker";
    ASSERT_TRUE(WaitUntil([&] { return calls.contains("settings"); }));
    // The delayed re-scan stops the capture, loads the controls for index 0 and then restores the
    // settings.
    EXPECT_EQ(calls, (QStringList{"stop", "controls 0", "settings"}));
    EXPECT_EQ(Entries(cameras), (QStringList{"Front", "Side", "Top"}));

    emit backend.monitor->DeviceRemoved();
    // A removal only writes a log line.
    EXPECT_EQ(log.added.last(), "USB Event: Device Removed (DBT_DEVICEREMOVECOMPLETE). No action taken.");
}

TEST_F(CameraControllerTest, AfterClosingAnArrivalIsOnlyLogged)
{
    CameraController& camera = Create();
    camera.RegisterUSBNotification();
    camera.CloseDeviceNotification();
    EXPECT_FALSE(camera.DeviceMonitor());
    // After closing, the arrival is still logged and a re-scan scheduled, but the wait below shows
    // nothing reaches the fixture.
    camera.WMDeviceChange(DBT_DEVICEARRIVAL);
    ProcessEventsFor(100);
    EXPECT_EQ(log.added.size(), 3) << "registered, arrival, scheduling";
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(CameraControllerTest, NoMonitorIsReportedOnce)
{
    // The backend then returns no monitor, and the controller logs that failure exactly once.
    backend.monitored = false;
    CameraController& camera = Create();
    camera.RegisterUSBNotification();
    EXPECT_FALSE(camera.DeviceMonitor());
    EXPECT_EQ(log.added, QStringList{"System: RegisterDeviceNotification failed."});
}

} // namespace
} // namespace lensorva::test
