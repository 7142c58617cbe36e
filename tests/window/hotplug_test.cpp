// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera/camera_combo_box.h"
#include "camera/camera_controller.h"
#include "camera/capture_controller.h"
#include "camera/format_list_box.h"
#include "platform/capture_stream.h"
#include "platform/device_monitor.h"
#include "processing/frame_loop.h"
#include "support/event_wait.h"
#include "support/test_support.h"
#include "support/window_fixture.h"
#include "support/window_parts.h"
#include "support/window_widgets.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace lensorva::test {
namespace {

// The log lines are compared exactly. The scheduling line names 2 seconds even though Options sets
// a shorter delay.
const char* const kArrivalLine = "USB Event: Device Plugged In (DBT_DEVICEARRIVAL)";
const char* const kSchedulingLine = "Scheduling re-scan in 2 seconds...";
const char* const kRemovalLine = "USB Event: Device Removed (DBT_DEVICEREMOVECOMPLETE). No action taken.";
const char* const kAutoStarted = "Auto-started camera: Camera A";

// A short re-scan delay keeps the waits below brief. The arrival test checks that the re-scan
// comes no earlier than this.
constexpr int kDelayMs = 300;

// Each camera runs at 100 fps with two YUY2 formats, 64 × 48 at index 0 and 32 × 24 at index 1. A
// comma goes before every entry but the first.
std::string Cameras(std::initializer_list<const char*> names)
{
    std::string json = R"({"cameras": [)";
    bool first = true;
    for (const char* name : names) {
        json += first ? "" : ",";
        json += R"({"name": ")";
        json += name;
        json += R"(", "fps": 100, "formats": [{"width": 64, "height": 48, "fourcc": "YUY2"},
                                             {"width": 32, "height": 24, "fourcc": "YUY2"}]})";
        first = false;
    }
    json += "]}";
    return json;
}

class HotplugTest : public WindowTest {
protected:
    void SetUp() override
    {
        // The stored session names Camera A at format 0, so creating the window starts that
        // camera, which logs the first kAutoStarted line.
        WriteCameras(Cameras({"Camera A", "Camera B"}));
        // The last session: camera A at its first format, in a known placement.
        QDir().mkpath(dir.filePath("config/lensorva"));
        WriteFile(dir, "config/lensorva/Settings.ini",
                  "[Placement]\nTop=20\nLeft=30\nWidth=500\nHeight=400\n"
                  "[LastSession]\nCameraName=Camera A\nResolutionIdx=0\n");
    }
    static TForm1Options Options()
    {
        TForm1Options options = DefaultOptions();
        options.ArrivalRescanDelayMs = kDelayMs;
        return options;
    }
    // Counts only whole messages that equal the text.
    int Count(const QString& message) const { return static_cast<int>(LoggedMessages().count(message)); }
    bool Capturing() const
    {
        // Both are required: a capture object with a stopped timer, or the reverse, is not
        // capturing.
        return Part<CaptureController>(*form).Capture() && Widget<QTimer>(*form, "Timer1")->isActive();
    }
    bool WaitForCount(const QString& message, int count, int timeoutMs = 5000)
    {
        // Waits for at least count, so lines logged after the target do not make the wait fail.
        return WaitUntil([&] { return Count(message) >= count; }, timeoutMs);
    }
};

TEST_F(HotplugTest, RegistrationIsTheFirstLoggedLine)
{
    CreateWindow(Options());
    ASSERT_FALSE(LoggedMessages().isEmpty());
    EXPECT_EQ(LoggedMessages().first(), QStringLiteral("System: USB Monitoring registered."));
    EXPECT_TRUE(Part<CameraController>(*form).DeviceMonitor());
}

TEST_F(HotplugTest, AnArrivalLogsAtOnceAndRescansAfterTheDelay)
{
    TForm1& window = CreateWindow(Options());
    ASSERT_EQ(Count(kAutoStarted), 1) << "the session restored at creation";
    ASSERT_TRUE(Capturing());
    // The window is moved away from the stored placement, so the re-scan's restore of Left=30,
    // Top=20 can be seen.
    window.move(200, 100);

    WriteCameras(Cameras({"Camera A", "Camera B", "Camera C"}));
    ASSERT_TRUE(WaitForCount(kArrivalLine, 1));
    QElapsedTimer sinceArrival;
    sinceArrival.start();
    const QStringList messages = LoggedMessages();
    EXPECT_EQ(messages.mid(messages.size() - 2), (QStringList{kArrivalLine, kSchedulingLine}));
    EXPECT_EQ(CameraEntries(), (QStringList{"Camera A", "Camera B"})) << "no re-scan yet";

    ASSERT_TRUE(WaitForCount(kAutoStarted, 2));
    // 50 ms of tolerance for timer and clock granularity.
    EXPECT_GE(sinceArrival.elapsed(), kDelayMs - 50);
    EXPECT_EQ(CameraEntries(), (QStringList{"Camera A", "Camera B", "Camera C"}));
    EXPECT_EQ(Widget<TCameraComboBox>(window, "cbCamera")->currentIndex(), 0);
    EXPECT_EQ(Widget<TFormatListBox>(window, "lbDetail")->ItemIndex(), 0) << "the last session is restored";
    EXPECT_TRUE(Capturing());
    EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(30, 20)) << "and the stored placement";
}

TEST_F(HotplugTest, TheRunningCameraUnpluggedAndPluggedBackCapturesAgain)
{
    TForm1& window = CreateWindow(Options());
    ASSERT_TRUE(Capturing());
    WriteCameras(Cameras({"Camera B"}));
    // Camera A is missing from the new list, so its stream ends without the Stop button.
    ASSERT_TRUE(WaitForCount(kRemovalLine, 1));
    // The stream ends by itself: the capture stops, with one line, and the device is free.
    ASSERT_TRUE(WaitUntil([&] { return !Widget<QTimer>(window, "Timer1")->isActive(); }));
    EXPECT_FALSE(Part<CaptureController>(window).Capture());
    EXPECT_TRUE(Widget<QPushButton>(window, "btnStart")->isEnabled());
    EXPECT_EQ(Count(QStringLiteral("Camera: Camera A: disconnected (No such device)")), 1);
    // Another camera is listed, but none is bound: nothing to adjust or save.
    EXPECT_TRUE(WaitUntil([&] { return !Widget<QPushButton>(window, "Button1")->isEnabled(); }));
    EXPECT_FALSE(Part<QAction>(window, "SaveImage1").isEnabled());

    WriteCameras(Cameras({"Camera B", "Camera A"}));
    ASSERT_TRUE(WaitForCount(kAutoStarted, 2));
    EXPECT_EQ(Widget<TCameraComboBox>(window, "cbCamera")->currentText(), "Camera A");
    EXPECT_TRUE(Capturing());
    EXPECT_TRUE(Widget<QPushButton>(window, "Button1")->isEnabled());
    EXPECT_TRUE(Part<QAction>(window, "SaveImage1").isEnabled());
    // The frame is cleared, so the wait below can only succeed on a frame from the restarted
    // capture.
    Part<FrameLoop>(window).ReplaceFrameForTest(cv::Mat());
    EXPECT_TRUE(WaitUntil([&] { return !Part<FrameLoop>(window).Frame().empty(); })) << "frames flow again";
    EXPECT_EQ(Part<FrameLoop>(window).Frame().size(), cv::Size(64, 48));
}

TEST_F(HotplugTest, TwoArrivalsWithinTheDelayRescanTwiceOneAfterTheOther)
{
    CreateWindow(Options());
    WriteCameras(Cameras({"Camera A", "Camera B", "Camera C"}));
    ASSERT_TRUE(WaitForCount(kArrivalLine, 1));
    WriteCameras(Cameras({"Camera A", "Camera B", "Camera C", "Camera D"}));
    ASSERT_TRUE(WaitForCount(kArrivalLine, 2));
    // One start at creation plus one per arrival makes three. The extra wait afterwards shows that
    // no fourth one comes.
    ASSERT_TRUE(WaitForCount(kAutoStarted, 3));
    ProcessEventsFor(kDelayMs);
    EXPECT_EQ(Count(kAutoStarted), 3) << "one re-scan per arrival";
    QStringList messages = LoggedMessages();
    // Compared from the first arrival onward, so the lines from creation are left out.
    messages = messages.mid(messages.indexOf(kArrivalLine));
    EXPECT_EQ(messages,
              (QStringList{kArrivalLine, kSchedulingLine, kArrivalLine, kSchedulingLine, kAutoStarted, kAutoStarted}));
    EXPECT_EQ(CameraEntries().size(), 4);
}

TEST_F(HotplugTest, ARemovalRefreshesTheListAndStopsNothing)
{
    TForm1& window = CreateWindow(Options());
    WriteCameras(Cameras({"Camera A"}));
    ASSERT_TRUE(WaitForCount(kRemovalLine, 1));
    ProcessEventsFor(kDelayMs + 200);
    EXPECT_EQ(Count(kRemovalLine), 1);
    EXPECT_EQ(Count(kArrivalLine), 0);
    EXPECT_EQ(Count(kAutoStarted), 1) << "no re-scan";
    // The list is refreshed right away, even though no re-scan is scheduled.
    EXPECT_EQ(CameraEntries(), QStringList{"Camera A"}) << "no entry stands for a camera that is gone";
    EXPECT_EQ(Widget<TCameraComboBox>(window, "cbCamera")->currentText(), "Camera A");
    EXPECT_TRUE(Capturing()) << "nothing is stopped";
}

class UnmonitoredBackend : public simulated::Backend {
public:
    using Backend::Backend;
    // A null monitor takes the path where registration fails.
    std::unique_ptr<IDeviceMonitor> CreateMonitor() override { return nullptr; }
};

TEST_F(HotplugTest, WithoutRegistrationNothingHappensOnArrival)
{
    TForm1Options options = Options();
    options.ConfigFolder = dir.filePath("config");
    options.ExecutablePath = dir.filePath("lensorva");
    // Built directly instead of through CreateWindow, so that this backend is used. The config and
    // executable paths are therefore set by hand.
    form = std::make_unique<TForm1>(std::make_shared<UnmonitoredBackend>(camerasPath), options);
    ASSERT_FALSE(LoggedMessages().isEmpty());
    EXPECT_EQ(LoggedMessages().first(), QStringLiteral("System: RegisterDeviceNotification failed."));
    EXPECT_FALSE(Part<CameraController>(*form).DeviceMonitor());

    WriteCameras(Cameras({"Camera A", "Camera B", "Camera C"}));
    ProcessEventsFor(kDelayMs + 300);
    EXPECT_EQ(Count(kArrivalLine), 0);
    EXPECT_EQ(Count(kAutoStarted), 1);
    EXPECT_EQ(CameraEntries(), (QStringList{"Camera A", "Camera B"}));
    form->close();
}

TEST_F(HotplugTest, AClosedWindowNoLongerListens)
{
    TForm1& window = CreateWindow(Options());
    window.close();
    // Closing drops the monitor, so later changes to the list reach nothing.
    EXPECT_FALSE(Part<CameraController>(window).DeviceMonitor());
    WriteCameras(Cameras({"Camera A", "Camera B", "Camera C"}));
    ProcessEventsFor(kDelayMs + 200);
    EXPECT_EQ(Count(kArrivalLine), 0);
}

// Counts the camera list's reads: the backend outlives the window, so a re-scan run
// after the window's end would show here.
class CountingBackend : public simulated::Backend {
public:
    CountingBackend(std::string path, std::shared_ptr<std::atomic<int>> lists)
        : Backend(std::move(path)), lists_(std::move(lists))
    {
    }
    std::vector<std::string> CameraNames() override
    {
        // Counts every list read, including any made by a re-scan that runs after the window is
        // gone.
        ++*lists_;
        return Backend::CameraNames();
    }

private:
    std::shared_ptr<std::atomic<int>> lists_;
};

TEST_F(HotplugTest, PendingRescansNeitherOutliveTheWindowNorDelayItsEnd)
{
    // A worker still asleep: the window goes at once.
    TForm1Options sleepy = Options();
    // A one-minute delay keeps the re-scan worker asleep. The reset below must not wait for it,
    // and 5 s is the bound.
    sleepy.ArrivalRescanDelayMs = 60'000;
    CreateWindow(sleepy).WMDeviceChange(0x8000);
    QElapsedTimer clock;
    clock.start();
    form.reset();
    EXPECT_LT(clock.elapsed(), 5'000);

    // A worker that has already handed its re-scan over: it is dropped with the window.
    TForm1Options prompt = Options();
    // With no delay and the 100 ms sleep, the worker has handed its re-scan over before the reset.
    prompt.ArrivalRescanDelayMs = 0;
    prompt.ConfigFolder = dir.filePath("config");
    prompt.ExecutablePath = dir.filePath("lensorva");
    const auto lists = std::make_shared<std::atomic<int>>(0);
    const auto backend = std::make_shared<CountingBackend>(camerasPath, lists);
    form = std::make_unique<TForm1>(backend, prompt);
    ASSERT_GE(lists->load(), 1) << "the window lists the cameras at its start";
    form->WMDeviceChange(0x8000);
    QThread::msleep(100);
    const int listedBefore = lists->load();
    form.reset();
    // Processing events here would run any re-scan still queued. An unchanged count shows it was
    // dropped with the window.
    ProcessEventsFor(100); // would run the re-scan on a destroyed window
    EXPECT_EQ(lists->load(), listedBefore) << "no re-scan after the window's end";
}

} // namespace
} // namespace lensorva::test
