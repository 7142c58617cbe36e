// SPDX-License-Identifier: GPL-3.0-or-later
// The frame loop and capture without the main window: a plain timer, two buttons,
// and fakes of the backend, the camera list, the view, the status bar and the log.
#include "app/image_menu.h"
#include "camera/camera_choice.h"
#include "camera/capture_controller.h"
#include "platform/camera_backend.h"
#include "platform/device_monitor.h"
#include "processing/frame_display.h"
#include "processing/frame_loop.h"
#include "support/event_wait.h"
#include "support/recording_sinks.h"
#include "window/capture_fixture.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <opencv2/core.hpp>

#include <array>
#include <deque>
#include <typeinfo>
#include <utility>
#include <vector>

namespace lensorva::test {
namespace {

// A scripted stream that records what capture asked of it.
class RecordingStream : public ScriptedStream {
public:
    // `workRuns` tells whether frame work still runs on the stream.
    RecordingStream(std::vector<std::string>& record, std::optional<StreamEnd> end, std::function<bool()> workRuns)
        : record_(record), end_(std::move(end)), workRuns_(std::move(workRuns))
    {
    }
    // Records "released under work" while the frame loop still has a worker, so a plain "released"
    // in ExpectStopped proves the frame work ended before the stream was freed.
    ~RecordingStream() override { record_.push_back(workRuns_() ? "released under work" : "released"); }
    void Configure(const StreamConfig& config) override
    {
        // Builds one record line from whichever parts the config sets, e.g. format MJPG and size
        // 1920x1080 with no rate give "configure MJPG 1920x1080".
        std::string asked = "configure";
        if (config.format)
            asked += " " + PixelFormatCode(*config.format) + config.otherFormat;
        if (config.size)
            asked += " " + std::to_string(config.size->width) + "x" + std::to_string(config.size->height);
        if (config.frameRate)
            asked += " " + std::to_string(static_cast<long long>(*config.frameRate)) + " fps";
        record_.push_back(asked);
    }
    void SetFrameReadyCallback(std::function<void()> callback) override
    {
        // Recorded before the callback is handed on, so its place before "start" shows the loop
        // was listening before the stream could produce frames.
        record_.push_back("callback");
        ScriptedStream::SetFrameReadyCallback(std::move(callback));
    }
    void Start() override { record_.push_back("start"); }
    // Returns the reason copied from the backend when this stream was made, so a test must set
    // backend.end before Start for it to take effect.
    std::optional<StreamEnd> EndReason() override { return end_; }

private:
    std::vector<std::string>& record_;
    std::optional<StreamEnd> end_;
    std::function<bool()> workRuns_;
};

// One camera whose streams record into `record`; messages wait in the error channel.
class FakeBackend : public ICameraBackend {
public:
    // Shared by every stream this backend opens; tests clear it between steps to look at one
    // step's calls.
    std::vector<std::string> record;
    // Oldest first: TakeError pops the front, so the messages reach the log in the order they were
    // pushed.
    std::deque<std::string> errors;
    // When set, OpenCapture returns null and OpenFailure reports "busy", which capture puts into
    // its log line.
    bool busy = false;
    std::optional<StreamEnd> end;
    // The index of every OpenCapture call, including busy ones that returned no stream.
    std::vector<int> opened;
    // Points at the latest stream made; Deliver and the tests script frames through it.
    RecordingStream* stream = nullptr;
    // Replaced by the fixture with a check on the frame loop's worker.
    std::function<bool()> workRuns = [] { return false; };

    std::vector<std::string> CameraNames() override { return {"Fake Cam"}; }
    std::vector<CameraFormat> Formats(int) override { return {}; }
    std::unique_ptr<ICaptureStream> OpenCapture(int index) override
    {
        // Recorded before the busy check, so a failed open still shows up as an attempt.
        opened.push_back(index);
        if (busy)
            return nullptr;
        auto made = std::make_unique<RecordingStream>(record, end, workRuns);
        stream = made.get();
        return made;
    }
    std::string OpenFailure() const override { return busy ? "busy" : ""; }
    std::optional<CameraControlInterfaces> Controls(int) override { return std::nullopt; }
    std::vector<DeviceControlInfo> DeviceControls(int) override { return {}; }
    bool SetDeviceControl(int, unsigned, long long) override { return false; }
    std::unique_ptr<IDeviceMonitor> CreateMonitor() override { return nullptr; }
    std::optional<std::string> TakeError() override
    {
        // No pending message yields nullopt, which ends the caller's draining.
        if (errors.empty())
            return std::nullopt;
        std::string error = std::move(errors.front());
        errors.pop_front();
        return error;
    }
};

// Everything that reaches the operator and the view, in one ordered record (`lines`).
class Recorder : public RecordingLog, public RecordingStatus, public IFrameDisplay {
public:
    // The frame size from the last ShowPicture, in OpenCV's width-by-height order.
    cv::Size shownSize;

    void ShowPicture(QImage* picture, QSize frameSize) override
    {
        // A null picture is recorded separately, so tests can tell a shown frame from a call that
        // carried none.
        lines << (picture ? QStringLiteral("picture") : QStringLiteral("no new picture"));
        shownSize = cv::Size(frameSize.width(), frameSize.height());
    }
    void ShowNoPicture() override { lines << QStringLiteral("no picture"); }
};

// The test is the camera list too: the one fake camera, with the format it chose.
class FrameControllersTest : public testing::Test, public ICameraChoice {
protected:
    FrameControllersTest()
    {
        // The loop is made first because the controller takes it by reference; the recorder serves
        // as log, status and view at once.
        frames = std::make_unique<FrameLoop>(timer, backend, recorder, recorder, recorder);
        QObject::connect(frames.get(), &FrameLoop::StreamEnded, frames.get(),
                         [this](const std::optional<StreamEnd>& end) { capture->StreamEnded(end); });
        capture = std::make_unique<CaptureController>(backend, *frames, startButton, stopButton, recorder, *this);
        QObject::connect(capture.get(), &CaptureController::Started, capture.get(),
                         [this] { recorder.lines << QStringLiteral("settings saved"); });
        // Set after frames exists, since the lambda reads frames->Worker() each time a stream is
        // destroyed.
        backend.workRuns = [this] { return frames->Worker() != nullptr; };
    }

    int SelectedCamera() const override { return 0; }
    QString SelectedCameraName() const override { return QStringLiteral("Fake Cam"); }
    int CameraCount() const override { return 1; }
    QString CameraName(int index) const override { return index == 0 ? SelectedCameraName() : QString(); }
    int FindCamera(const QString& name) const override { return name == SelectedCameraName() ? 0 : -1; }
    // No format name is ever found, so only ChosenFormat decides what capture asks for.
    int FindFormat(const QString&) const override { return -1; }
    std::optional<QString> ChosenFormat() const override { return chosenFormat_; }
    // Recorded in the same list as log lines, so tests can check it comes after the failure
    // message.
    void ClearChoice() override { recorder.lines << QStringLiteral("choice cleared"); }

    // Capture stopped as the Stop button stops it: the work ended before its stream went.
    void ExpectStopped()
    {
        EXPECT_EQ(backend.record, std::vector<std::string>{"released"});
        EXPECT_FALSE(capture->Capturing());
        EXPECT_EQ(frames->Worker(), nullptr);
        EXPECT_TRUE(frames->Frame().empty());
        EXPECT_FALSE(timer.isActive());
        EXPECT_TRUE(startButton.isEnabled());
        EXPECT_FALSE(stopButton.isEnabled());
    }

    // The stream announces a frame (or its end); the loop ticks once the worker acted.
    void Deliver(ScriptedStream::Entry entry)
    {
        backend.stream->script.push_back(std::move(entry));
        backend.stream->Announce();
        // Waits up to five seconds for the worker to handle the entry; Tick then stands in for the
        // timer, which never fires here without an event loop.
        ASSERT_TRUE(frames->Worker()->WaitUntilIdle(std::chrono::seconds(5)));
        frames->Tick();
    }

    static cv::Mat Numbered(int width, int height)
    {
        // Each pixel holds (x, y, 7), so any flip or shift changes values; (2, 1) becomes (2, 1,
        // 7). Coordinates above 255 wrap in the uchar cast.
        cv::Mat frame(height, width, CV_8UC3);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                frame.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<uchar>(x), static_cast<uchar>(y), 7);
        return frame;
    }

    FakeBackend backend;
    Recorder recorder;
    QTimer timer;
    QPushButton startButton;
    QPushButton stopButton;
    // Capture reads MJPG and 1920x1080 from this text, as the first test's expected "configure"
    // line shows.
    std::optional<QString> chosenFormat_ = QStringLiteral("Res: 1920x1080 | Format: MJPG ");
    // Declared after backend, recorder, timer and buttons, so the controller and loop are
    // destroyed before the parts they refer to.
    std::unique_ptr<FrameLoop> frames;
    std::unique_ptr<CaptureController> capture;
};

TEST_F(FrameControllersTest, StartRequestsTheFormatListensBeforeTheStreamStartsAndRunsTheLoop)
{
    capture->Start();
    ASSERT_NE(capture->Capture(), nullptr);
    EXPECT_EQ(backend.opened, std::vector<int>{0});
    EXPECT_EQ(backend.record, (std::vector<std::string>{"configure MJPG 1920x1080", "callback", "start"}))
        << "the frame work listens before the stream has frames";
    EXPECT_NE(frames->Worker(), nullptr);
    EXPECT_TRUE(timer.isActive());
    EXPECT_TRUE(frames->Live());
    EXPECT_FALSE(startButton.isEnabled());
    EXPECT_TRUE(stopButton.isEnabled());
    EXPECT_EQ(recorder.lines, QStringList{QStringLiteral("settings saved")});

    // A second start releases the first stream before it opens the camera again.
    backend.record.clear();
    capture->Start();
    // The old stream's release must come before anything the second open records.
    EXPECT_EQ(backend.record.front(), "released");
    EXPECT_EQ(backend.opened, (std::vector<int>{0, 0}));

    backend.record.clear();
    // Destroying the controller alone must end the work before the stream goes, leaving a plain
    // "released".
    capture.reset();
    EXPECT_EQ(backend.record, std::vector<std::string>{"released"}) << "going, it ends the work before the stream";
}

TEST_F(FrameControllersTest, StartWithoutAFormatOrWithABusyCameraLeavesCaptureStopped)
{
    // Both buttons are enabled first so the last check can show a failed start touches neither.
    startButton.setEnabled(true);
    stopButton.setEnabled(true);
    chosenFormat_.reset();
    capture->Start();
    EXPECT_TRUE(backend.opened.empty());
    EXPECT_EQ(recorder.lines, QStringList{QStringLiteral("message: 請先從列表中選擇一個解析度")});

    chosenFormat_ = QStringLiteral("Res: 16x8 | Format: YUY2 ");
    backend.busy = true;
    // Running the timer first shows that a failed open stops it.
    timer.start();
    recorder.lines.clear();
    capture->Start();
    EXPECT_FALSE(capture->Capturing());
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(recorder.lines, (QStringList{QStringLiteral("log: Cannot start camera: Fake Cam (busy)"),
                                           QStringLiteral("choice cleared")}));
    EXPECT_TRUE(startButton.isEnabled() && stopButton.isEnabled()) << "a failed start leaves the buttons alone";
}

TEST_F(FrameControllersTest, AFrameIsShownInTheChosenOrientationAfterTheStreamsMessages)
{
    capture->Start();
    frames->SetFlipMode(FlipMirror);
    recorder.lines.clear();
    // Queued before the frame so the log line must come ahead of "picture" in the record.
    backend.errors.push_back("camera changed the format");
    const cv::Mat frame = Numbered(6, 4);
    Deliver(frame.clone());

    EXPECT_EQ(recorder.lines,
              (QStringList{QStringLiteral("log: camera changed the format"), QStringLiteral("picture")}));
    EXPECT_EQ(recorder.shownSize, cv::Size(6, 4));
    cv::Mat mirrored;
    // flipCode 1 flips around the vertical axis, a left-right mirror.
    cv::flip(frame, mirrored, 1);
    // An infinity-norm distance of zero means every pixel matches the mirrored frame.
    EXPECT_EQ(cv::norm(frames->Frame(), mirrored, cv::NORM_INF), 0) << "the frame is kept oriented";
    EXPECT_TRUE(timer.isActive());
}

TEST_F(FrameControllersTest, AStreamThatEndsByItselfIsReportedAndCaptureStops)
{
    // Set before Start because each stream copies the end reason when it is made.
    backend.end = StreamEnd{true, "No such device"};
    capture->Start();
    Deliver(Numbered(4, 4));
    ASSERT_FALSE(frames->Frame().empty());
    recorder.lines.clear();
    backend.record.clear();
    // Pre-fills status slot 1 so the test can check the ended stream clears it.
    recorder.texts[1] = QStringLiteral("33.3mS"); // a mean shown earlier

    // The end entry yields "no picture" and then the disconnect line carrying the stream's reason
    // text.
    Deliver(ICaptureStream::FrameResult::Ended);
    EXPECT_EQ(recorder.lines, (QStringList{QStringLiteral("no picture"),
                                           QStringLiteral("log: Camera: Fake Cam: disconnected (No such device)")}));
    ExpectStopped();
    EXPECT_EQ(recorder.texts[1], QString()) << "no interval is shown for a stream that ended";
}

TEST_F(FrameControllersTest, TheStopButtonReleasesTheStreamAfterTheFrameWork)
{
    capture->Start();
    Deliver(Numbered(4, 4));
    backend.record.clear();
    stopButton.click();
    ExpectStopped();
}

TEST_F(FrameControllersTest, MenuItemsSetTheModesAndOnlyMenuItemsDo)
{
    // The Image menu's items as the window makes them from the tables.
    QMenu menu;
    const std::array<QAction*, 4> orientations = AddOrientationItems(menu);
    const std::array<QAction*, 6> filters = AddFilterItems(menu);
    ImageModes modes(menu, *orientations[0], *orientations[1], *filters[0], *frames);
    QAction* rotate = orientations[3];
    modes.OrientationItemClick(rotate);
    // The fourth orientation item leaves the loop with flip mode -1.
    EXPECT_EQ(frames->FlipMode(), -1);
    EXPECT_TRUE(rotate->isChecked());
    EXPECT_EQ(menu.defaultAction(), rotate);
    modes.OrientationItemClick(orientations[0]);
    EXPECT_EQ(frames->FlipMode(), FlipNone);
    EXPECT_EQ(menu.defaultAction(), orientations[0]);

    modes.FilterItemClick(filters[1]);
    EXPECT_EQ(frames->FilterMode(), 1);
    // A sender that is not an action, or null, throws bad_cast and leaves both modes as they were.
    EXPECT_THROW(modes.FilterItemClick(&startButton), std::bad_cast);
    EXPECT_THROW(modes.OrientationItemClick(nullptr), std::bad_cast);
    EXPECT_EQ(frames->FilterMode(), 1);
    EXPECT_EQ(frames->FlipMode(), FlipNone);
    // An item made elsewhere whose tag names no mode turns and filters nothing.
    QAction stray;
    stray.setProperty("Tag", 7);
    modes.OrientationItemClick(orientations[1]);
    // With a tag of 7 both modes fall back to none and normal colour, even right after
    // orientations[1] changed the flip.
    modes.OrientationItemClick(&stray);
    modes.FilterItemClick(&stray);
    EXPECT_EQ(frames->FlipMode(), FlipNone);
    EXPECT_EQ(frames->FilterMode(), FilterNormalColor);

    // The preset's two views check their items as the operator's clicks would.
    modes.MirrorView();
    EXPECT_EQ(frames->FlipMode(), FlipMirror);
    EXPECT_TRUE(orientations[1]->isChecked());
    modes.NormalView();
    EXPECT_EQ(frames->FlipMode(), FlipNone);
    EXPECT_EQ(frames->FilterMode(), FilterNormalColor);
    EXPECT_TRUE(orientations[0]->isChecked());
    EXPECT_TRUE(filters[0]->isChecked());
    EXPECT_EQ(menu.defaultAction(), orientations[0]);
}

TEST_F(FrameControllersTest, AFrameFinishedWhileTheViewWasPausedIsShownOnResuming)
{
    capture->Start();
    // While paused the loop must hold finished frames back from the view.
    frames->PauseLive();
    EXPECT_FALSE(frames->Live());
    backend.stream->script.push_back(Numbered(8, 2));
    backend.stream->Announce();
    ASSERT_TRUE(frames->Worker()->WaitUntilIdle(std::chrono::seconds(5)));
    // Lets queued events run for 20 ms, so a frame that slipped past the pause would show before
    // the check.
    ProcessEventsFor(20);
    EXPECT_TRUE(frames->Frame().empty()) << "nothing is shown while paused";
    frames->ResumeLive();
    // No Tick is called, so resuming must by itself show the frame that finished during the pause.
    EXPECT_TRUE(WaitUntil([&] { return !frames->Frame().empty(); }));
    EXPECT_EQ(recorder.shownSize, cv::Size(8, 2));
}

} // namespace
} // namespace lensorva::test
