// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera/capture_request.h"
#include "camera/format_item.h"
#include "platform/frame_tap.h"
#include "platform/simulated/simulated_backend.h"
#include "platform/simulated/simulated_stream.h"
#include "platform/v4l2/v4l2_backend.h"
#include "platform/v4l2/v4l2_capture_stream.h"
#include "processing/frame_worker.h"
#include "processing/image_process.h"
#include "support/fake_v4l2.h"
#include "support/test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <linux/videodev2.h>

#include <deque>

namespace lensorva {
namespace {

using namespace std::chrono_literals;
using Result = ICaptureStream::FrameResult;

// A clock that never sleeps: a granted wait moves time to its deadline at once.
// After `budget` waits, further waits block until more are granted or the
// stream is closed.
class InstantPacer : public FramePacer {
public:
    // budget is how many waits pass at once; the first wait beyond it blocks.
    explicit InstantPacer(int budget) : budget_(budget) { }

    Clock::time_point Now() override
    {
        // Locked because the stream's thread moves now_ in WaitUntil while the test reads it.
        const std::lock_guard lock(mutex_);
        return now_;
    }
    bool WaitUntil(Clock::time_point deadline) override
    {
        std::unique_lock lock(mutex_);
        // Every deadline is recorded, granted or not, so the last entry of Deadlines is the wait
        // the stream is blocked in.
        deadlines_.push_back(deadline);
        changed_.notify_all();
        // Wait number n (counting from 1) passes once budget is at least n. With budget 4, waits 1
        // to 4 pass and the fifth blocks until Grant or Interrupt.
        changed_.wait(lock, [this] { return interrupted_ || static_cast<int>(deadlines_.size()) <= budget_; });
        if (interrupted_)
            return false;
        // max keeps the clock from moving back when the deadline is already past, as after a
        // SetNow jump.
        now_ = std::max(now_, deadline);
        return true;
    }
    void Interrupt() override
    {
        // A flag rather than a budget, so every blocked or later wait returns false.
        const std::lock_guard lock(mutex_);
        interrupted_ = true;
        changed_.notify_all();
    }
    // Waits until every granted frame was made and the stream waits for the next.
    bool WaitUntilExhausted()
    {
        std::unique_lock lock(mutex_);
        // Exhausted means one deadline more than the budget: budget 4 gives five recorded waits,
        // the fifth blocked. 5 s bounds a stream that never gets there.
        return changed_.wait_for(lock, 5s, [this] { return static_cast<int>(deadlines_.size()) > budget_; });
    }
    void Grant(int frames)
    {
        const std::lock_guard lock(mutex_);
        // Adds to the budget, so a blocked wait passes once its position falls within the new
        // total.
        budget_ += frames;
        changed_.notify_all();
    }
    std::vector<Clock::time_point> Deadlines()
    {
        const std::lock_guard lock(mutex_);
        return deadlines_;
    }
    void SetNow(Clock::time_point now)
    {
        const std::lock_guard lock(mutex_);
        now_ = now;
    }

private:
    // One mutex guards budget, clock, flag and deadlines, all shared between the stream's thread
    // and the test.
    std::mutex mutex_;
    std::condition_variable changed_;
    int budget_;
    bool interrupted_ = false;
    Clock::time_point now_{std::chrono::hours(1)};
    std::vector<Clock::time_point> deadlines_;
};

TEST(SimulatedStream, PatternCarriesPositionAndFrameNumber)
{
    cv::Mat frame;
    // The pattern's blue is x mod 256, green is y mod 256 and red is the frame number mod 256; 513
    // checks the wrap to 1.
    simulated::FillTestPattern(frame, {300, 260}, 513);
    ASSERT_EQ(frame.type(), CV_8UC3);
    ASSERT_EQ(frame.size(), cv::Size(300, 260));
    int wrong = 0;
    for (int y = 0; y < frame.rows; ++y)
        for (int x = 0; x < frame.cols; ++x)
            wrong += frame.at<cv::Vec3b>(y, x) != cv::Vec3b(x % 256, y % 256, 513 % 256);
    EXPECT_EQ(wrong, 0);
}

TEST(SimulatedStream, FramesArePacedAtTheCamerasRateAndCountedFromZero)
{
    // Budget 4: the waits for frames 0 to 3 pass and the fifth blocks.
    auto pacer = std::make_shared<InstantPacer>(4);
    const auto start = pacer->Now();
    simulated::Stream stream({":/none.json", "Cam", 0, 25.0, {32, 24}}, pacer);
    stream.Start();
    ASSERT_TRUE(pacer->WaitUntilExhausted());
    const auto deadlines = pacer->Deadlines();
    // Five deadlines: the four granted and the one the stream is waiting in.
    ASSERT_EQ(deadlines.size(), 5u);
    for (size_t n = 0; n < deadlines.size(); ++n)
        EXPECT_EQ(deadlines[n] - start, n * 40ms) << "frame " << n;
    cv::Mat frame;
    ASSERT_EQ(stream.TakeFrame(frame), Result::Frame);
    EXPECT_EQ(frame.size(), cv::Size(32, 24)) << "no size requested: the first format's";
    EXPECT_EQ(frame.at<cv::Vec3b>(0, 0)[2], 3) << "the newest of frames 0 to 3";
}

TEST(SimulatedStream, FramesCarryTheirPacingTimeAndNumber)
{
    auto pacer = std::make_shared<InstantPacer>(3);
    const auto start = pacer->Now();
    simulated::Stream stream({":/none.json", "Cam", 0, 25.0, {8, 8}}, pacer);
    stream.Start();
    ASSERT_TRUE(pacer->WaitUntilExhausted()); // frames 0..2
    cv::Mat frame;
    FrameStamp stamp;
    ASSERT_EQ(stream.TakeFrame(frame, stamp), Result::Frame);
    // Frame 2 is due 2 × 40 = 80 ms after the start, and its stamp is that deadline rather than a
    // real clock reading.
    EXPECT_EQ(stamp.captured, std::optional(start + 80ms));
    EXPECT_EQ(stamp.sequence, std::optional<uint64_t>(2));
}

// A simulated camera at `fps` on the test's clock, with the view's frame work on it
// (the newest frame only, as in the window) and a tap subscribed before it starts.
struct TappedCamera {
    // Members initialise in declaration order, so pacer and start exist before stream takes the
    // pacer, and the tap is subscribed before the view is built.
    explicit TappedCamera(double fps, size_t tapCapacity)
        : stream({":/none.json", "Cam", 0, fps, {8, 4}}, pacer), tap(stream.Tap()->Subscribe(tapCapacity)),
          view(stream, {}, FlipNone, FilterNormalColor)
    {
        // Both start here, but with a budget of 0 no frame is made until a test grants some.
        view.Start();
        stream.Start();
    }
    // The view's next finished frame.
    FrameStamp Shown()
    {
        EXPECT_TRUE(view.WaitForFinished(5s));
        EXPECT_EQ(view.Take(), FrameWorker::Outcome::Frame);
        return view.Taken().stamp;
    }

    // Budget 0: the stream makes nothing until a test calls Grant.
    std::shared_ptr<InstantPacer> pacer = std::make_shared<InstantPacer>(0);
    const FramePacer::Clock::time_point start = pacer->Now();
    simulated::Stream stream;
    std::shared_ptr<FrameTapQueue> tap;
    FrameWorker view;
};

TEST(SimulatedStream, TheTapReceivesEveryFrameWhileTheViewShowsTheNewest)
{
    TappedCamera camera(60.0, 64);
    camera.pacer->Grant(60); // a second of the camera's frames, the view taking none meanwhile
    ASSERT_TRUE(camera.pacer->WaitUntilExhausted());

    TappedFrame frame;
    for (uint64_t n = 0; n < 60; ++n) {
        // The tap holds 64 frames, so all 60 fit and come out in order.
        ASSERT_EQ(camera.tap->Pop(frame), FrameTapQueue::Popped::Frame) << "frame " << n;
        ASSERT_EQ(frame.stamp.sequence, std::optional(n));
        ASSERT_TRUE(frame.stamp.captured);
        const auto at = std::chrono::duration<double>(*frame.stamp.captured - camera.start).count();
        // Frame n is stamped n/60 s after the start; 1e-6 s of tolerance allows for the chrono
        // rounding of 1/60 s.
        EXPECT_NEAR(at, n / 60.0, 1e-6) << "frame " << n << ": 1/60 s after the one before";
        // Raw BGR rows of the test pattern: red is the frame number.
        ASSERT_EQ(frame.format, PixelFormat::Bgr24);
        ASSERT_EQ(frame.width, 8);
        ASSERT_EQ(frame.height, 4);
        // 8 pixels × 3 bytes gives 24 bytes per row, and 24 × 4 rows gives 96 bytes.
        ASSERT_EQ(frame.bytesPerLine, 24u);
        ASSERT_EQ(frame.bytes.size(), 96u);
        // Byte 2 is the first pixel's red, the frame number; n stays below 256, so there is no
        // wrap.
        EXPECT_EQ(frame.bytes[2], n) << "frame " << n;
    }
    EXPECT_EQ(camera.tap->Pop(frame), FrameTapQueue::Popped::Empty);
    EXPECT_EQ(camera.tap->Dropped(), 0u);

    // The view skipped what came while it held a frame: it shows the newest next.
    int shown = 0;
    FrameStamp stamp;
    // At most three takes; the loop stops as soon as the newest frame, 59, appears.
    while (shown < 3 && stamp.sequence != std::optional<uint64_t>(59)) {
        stamp = camera.Shown();
        ++shown;
    }
    EXPECT_EQ(stamp.sequence, std::optional<uint64_t>(59));
    EXPECT_LE(shown, 2) << "of sixty frames, the one in work and the newest";
}

TEST(SimulatedStream, ASlowTapDropsAndCountsWithoutHoldingUpTheView)
{
    // The tap has room for 4 frames against the 20 this test makes.
    TappedCamera camera(60.0, 4);
    // The tap's consumer sleeps throughout; the view takes every frame as it comes.
    for (uint64_t n = 0; n < 20; ++n) {
        // One frame at a time, so the view takes each frame before the next one exists.
        camera.pacer->Grant(1);
        const FrameStamp stamp = camera.Shown();
        ASSERT_EQ(stamp.sequence, std::optional(n)) << "the view gets every frame at the camera's pace";
        ASSERT_TRUE(stamp.captured);
        EXPECT_NEAR(std::chrono::duration<double>(*stamp.captured - camera.start).count(), n / 60.0, 1e-6);
    }
    // Offered counts every frame, whether it was queued or dropped.
    EXPECT_EQ(camera.tap->Offered(), 20u);
    // A full tap refuses newcomers rather than evicting old frames: 20 offered minus the 4 held
    // gives 16 dropped, frames 4 to 19.
    EXPECT_EQ(camera.tap->Dropped(), 16u) << "all but the four it holds";
    TappedFrame frame;
    for (uint64_t n = 0; n < 4; ++n) {
        ASSERT_EQ(camera.tap->Pop(frame), FrameTapQueue::Popped::Frame);
        EXPECT_EQ(frame.stamp.sequence, std::optional(n)) << "it keeps the frames it had room for";
    }
    EXPECT_EQ(camera.tap->Pop(frame), FrameTapQueue::Popped::Empty);
}

TEST(SimulatedStream, AStallingCameraIsRestartedByTheStallRule)
{
    // Two frames, then nothing until the stream restarts: the stall is noticed after
    // 2 s (ten intervals at 25 fps are less), the restart follows a 1-s pause.
    auto pacer = std::make_shared<InstantPacer>(6);
    const auto start = pacer->Now();
    simulated::StreamSource source{":/none.json", "Cam", 0, 25.0, {8, 8}};
    source.stallAfter = 2;
    simulated::Stream stream(source, pacer);
    stream.Start();
    ASSERT_TRUE(pacer->WaitUntilExhausted());
    std::vector<std::chrono::milliseconds> waits;
    for (const auto deadline : pacer->Deadlines())
        waits.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - start));
    // 0 and 40 ms are frames 0 and 1, and 40 + 2000 = 2040 is the stall check. Adding the 1-s
    // pause gives 3040, where frame 2 is due at once, with frame 3 at 3080. 3080 + 2000 = 5080 is
    // the blocked check.
    EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{0ms, 40ms, 2040ms, 3040ms, 3040ms, 3080ms, 5080ms}))
        << "frames 0 and 1, the stall, the pause, frames 2 and 3, the next stall";
    // The restart is numbered 1 of at most 3; the second stall is not noticed, because its wait is
    // the blocked one.
    EXPECT_EQ(stream.TakeNotices(),
              (std::vector<StreamNotice>{{StreamNotice::Kind::Restarting, "no frame for 2 s", 1, 3},
                                         {StreamNotice::Kind::RunsAgain, {}, 1, 3}}));
    cv::Mat frame;
    FrameStamp stamp;
    ASSERT_EQ(stream.TakeFrame(frame, stamp), Result::Frame);
    EXPECT_EQ(stamp.sequence, std::optional<uint64_t>(3));
    EXPECT_EQ(frame.at<cv::Vec3b>(0, 0)[2], 3) << "frames are counted on since the stream opened";
}

TEST(SimulatedStream, ACameraThatNeverSendsEndsAfterTheLastRestart)
{
    auto pacer = std::make_shared<InstantPacer>(100);
    const auto start = pacer->Now();
    simulated::StreamSource source{":/none.json", "Cam", 0, 25.0, {8, 8}};
    // stallAfter 0: not even a first frame is sent.
    source.stallAfter = 0;
    simulated::Stream stream(source, pacer);
    stream.Start();
    // WaitForFrame also turns true when the stream ends, which is what happens here.
    ASSERT_TRUE(stream.WaitForFrame(5s));
    cv::Mat frame;
    ASSERT_EQ(stream.TakeFrame(frame), Result::Ended);
    std::vector<std::chrono::milliseconds> waits;
    auto previous = start;
    for (const auto deadline : pacer->Deadlines()) {
        // The gaps between consecutive deadlines, not times since the start.
        waits.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - previous));
        previous = deadline;
    }
    // A first frame may take 5 s; the pauses before the restarts grow: 1, 2, 4 s.
    EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{5000ms, 1000ms, 5000ms, 2000ms, 5000ms, 4000ms, 5000ms}));
    const StreamNotice::Kind restarting = StreamNotice::Kind::Restarting;
    // Restarts 1, 2 and 3 of 3; after the third stall the stream ends instead of restarting a
    // fourth time.
    EXPECT_EQ(stream.TakeNotices(), (std::vector<StreamNotice>{{restarting, "no frame for 5 s", 1, 3},
                                                               {restarting, "no frame for 5 s", 2, 3},
                                                               {restarting, "no frame for 5 s", 3, 3}}));
    const auto end = stream.EndReason();
    ASSERT_TRUE(end);
    EXPECT_FALSE(end->cameraGone);
    EXPECT_EQ(end->reason, "no frame for 5 s; 3 restarts did not help");
}

TEST(SimulatedStream, AfterAStallPacingGoesOnFromNow)
{
    auto pacer = std::make_shared<InstantPacer>(3);
    const auto start = pacer->Now();
    simulated::Stream stream({":/none.json", "Cam", 0, 10.0, {8, 8}}, pacer);
    stream.Start();
    ASSERT_TRUE(pacer->WaitUntilExhausted()); // frames 0..2 at 0, 100 and 200 ms
    pacer->SetNow(start + 1500ms);            // then the process stalls
    pacer->Grant(3);
    ASSERT_TRUE(pacer->WaitUntilExhausted());
    const auto deadlines = pacer->Deadlines();
    // 3 + 3 granted waits plus the blocked one gives 7.
    ASSERT_EQ(deadlines.size(), 7u);
    EXPECT_EQ(deadlines[2] - start, 200ms);
    // Deadline 3 (300 ms) was blocked when the clock jumped to 1500 ms. Once granted, the next
    // frame is paced from the current time, so deadline 4 is 1500 rather than 400.
    EXPECT_EQ(deadlines[4] - start, 1500ms) << "no burst of the frames missed";
    EXPECT_EQ(deadlines[5] - start, 1600ms);
}

TEST(SimulatedStream, RequestedSizeIsKeptAndAConfigurationAfterStartIgnored)
{
    auto pacer = std::make_shared<InstantPacer>(1);
    simulated::Stream stream({":/none.json", "Cam", 0, 30.0, {640, 480}}, pacer);
    // Configured before Start, so this request, 64 × 48 MJPG, is the one applied.
    stream.Configure(CaptureConfigOf(ParseFormatItem(QStringLiteral("Res: 64x48 | Format: MJPG "))));
    stream.Start();
    stream.Configure({std::nullopt, {}, FrameSize{8, 8}, std::nullopt}); // after start: ignored
    // Only the configuration made before Start is recorded; the later one never reaches the list.
    EXPECT_EQ(stream.Configurations(),
              (std::vector<StreamConfig>{{PixelFormat::Mjpg, {}, FrameSize{64, 48}, std::nullopt}}));
    ASSERT_TRUE(stream.WaitForFrame(5s));
    cv::Mat frame;
    ASSERT_EQ(stream.TakeFrame(frame), Result::Frame);
    // The requested 64 × 48 replaces the source's 640 × 480.
    EXPECT_EQ(frame.size(), cv::Size(64, 48));
}

TEST(CaptureRequest, EveryFormatItemAsksForItsFormatAndSize)
{
    const std::pair<const char*, StreamConfig> cases[] = {
        {"Res: 1920x1080 | Format: MJPG ", {PixelFormat::Mjpg, {}, FrameSize{1920, 1080}, std::nullopt}},
        {"Res: 640x480 | Format: RGB24 ", {PixelFormat::Rgb24, {}, FrameSize{640, 480}, std::nullopt}},
        {"Res: 640x480 | Format: YUY2 ", {PixelFormat::Yuyv, {}, FrameSize{640, 480}, std::nullopt}},
        {"Res: 640x480 | Format: NV12 ", {PixelFormat::Nv12, {}, FrameSize{640, 480}, std::nullopt}},
        {"Res: 640x480 | Format: BGR3 ", {PixelFormat::Bgr24, {}, FrameSize{640, 480}, std::nullopt}},
        // A code the program cannot show, or written otherwise, is asked for as written.
        {"Res: 640x480 | Format: mjpg ", {PixelFormat::Other, "mjpg", FrameSize{640, 480}, std::nullopt}},
        {"Res: 1280x720 | Format: H264 ", {PixelFormat::Other, "H264", FrameSize{1280, 720}, std::nullopt}},
        // No code, or no code at all: the camera's own format.
        {"Res: 640x480 | Format: ", {std::nullopt, {}, FrameSize{640, 480}, std::nullopt}},
        {"Res: 640x480 | Format: MJ ", {std::nullopt, {}, FrameSize{640, 480}, std::nullopt}},
    };
    for (const auto& [item, expected] : cases)
        EXPECT_EQ(CaptureConfigOf(ParseFormatItem(QString::fromUtf8(item))), expected) << item;
    // A frame rate passed as the second argument is carried into the config.
    EXPECT_EQ(CaptureConfigOf(ParseFormatItem(QStringLiteral("Res: 640x480 | Format: YUY2 ")), 15.0).frameRate,
              std::optional(15.0));
}

class SimulatedCapture : public testing::Test {
protected:
    void Write(const std::string& json)
    {
        const std::string temporary = test::WriteFile(dir, "cameras.json.new", json);
        // The old file is removed first because QFile::rename does not overwrite an existing file.
        QFile::remove(QString::fromStdString(path));
        QFile::rename(QString::fromStdString(temporary), QString::fromStdString(path));
    }
    QTemporaryDir dir;
    std::string path = dir.filePath("cameras.json").toStdString();
};

// The entry with a null name is not listed, so Busy is at position 1 and Bare at 2, three cameras
// in all.
constexpr const char* kCameras = R"({"cameras": [
    {"name": "Fast", "fps": 500, "formats": [{"width": 16, "height": 8, "fourcc": "YUY2"}]},
    {"name": null},
    {"name": "Busy", "busy": true, "formats": [{"width": 16, "height": 8, "fourcc": "YUY2"}]},
    {"name": "Bare"}]})";

TEST_F(SimulatedCapture, OpensNamedCamerasByPositionAndRefusesBusyOnes)
{
    Write(kCameras);
    simulated::Backend backend(path);
    // -1 is refused like any position outside 0 to 2.
    EXPECT_FALSE(backend.OpenCapture(-1));
    EXPECT_FALSE(backend.OpenCapture(1)) << "busy";
    EXPECT_FALSE(backend.OpenCapture(3)) << "out of range";
    auto fast = backend.OpenCapture(0);
    ASSERT_TRUE(fast);
    EXPECT_EQ(dynamic_cast<simulated::Stream&>(*fast).FrameSize(), cv::Size(16, 8));
    auto bare = backend.OpenCapture(2);
    ASSERT_TRUE(bare);
    // Bare has no formats, so its stream falls back to 640 × 480.
    EXPECT_EQ(dynamic_cast<simulated::Stream&>(*bare).FrameSize(), cv::Size(640, 480)) << "no formats";
}

TEST_F(SimulatedCapture, RemovingTheCameraFromItsFileEndsTheStream)
{
    Write(kCameras);
    simulated::Backend backend(path);
    auto stream = backend.OpenCapture(0);
    ASSERT_TRUE(stream);
    stream->Start();
    auto& simulatedStream = dynamic_cast<simulated::Stream&>(*stream);
    cv::Mat frame;
    ASSERT_TRUE(simulatedStream.WaitForFrame(5s));
    ASSERT_EQ(stream->TakeFrame(frame), Result::Frame);

    // The stream keeps running while a camera named Fast is still in the file, whatever its
    // position and formats.
    Write(R"({"cameras": [{"name": "Other"}, {"name": "Fast", "formats": []}]})");
    ASSERT_TRUE(simulatedStream.WaitForFrame(5s));
    EXPECT_EQ(stream->TakeFrame(frame), Result::Frame) << "moved, not removed: still streaming";

    Write(R"({"cameras": [{"name": "Other"}]})");
    Result result = Result::Frame;
    // Frames made before the change may still be taken, so it retries up to 1000 times, each wait
    // bounded by 5 s, until the end shows.
    for (int i = 0; i < 1000 && result != Result::Ended; ++i) {
        simulatedStream.WaitForFrame(5s);
        result = stream->TakeFrame(frame);
    }
    EXPECT_EQ(result, Result::Ended);
}

TEST_F(SimulatedCapture, ClosingAStreamBetweenSlowFramesDoesNotWaitForTheNext)
{
    // 0.001 fps means one frame every 1000 s.
    Write(R"({"cameras": [{"name": "Slow", "fps": 0.001, "formats": [{"width": 4, "height": 4, "fourcc": "YUY2"}]}]})");
    simulated::Backend backend(path);
    auto stream = backend.OpenCapture(0);
    ASSERT_TRUE(stream);
    stream->Start();
    ASSERT_TRUE(dynamic_cast<simulated::Stream&>(*stream).WaitForFrame(5s)) << "frame 0 comes at once";
    stream.reset(); // the next frame is 1000 s away; a close that waited for it would hang
    SUCCEED();
}

// A V4L2 backend that records which device node a capture is opened on.
class RecordingV4l2Backend : public v4l2::Backend {
public:
    using v4l2::Backend::Backend;
    std::vector<std::string> opened;

protected:
    // Records the node and opens nothing, so OpenCapture returns a null stream and no device is
    // touched.
    std::unique_ptr<ICaptureStream> OpenCaptureNode(const std::string& node) override
    {
        opened.push_back(node);
        return nullptr;
    }
};

TEST(V4l2Capture, OpensTheDeviceNodeOfTheListPosition)
{
    auto kernel = std::make_shared<test::FakeV4l2>();
    kernel->Add("/dev/video0", test::FakeV4l2::CaptureNode("First"));
    test::FakeV4l2::Node metadata = test::FakeV4l2::CaptureNode("Metadata of First");
    metadata.deviceCaps = V4L2_CAP_META_CAPTURE;
    kernel->Add("/dev/video1", metadata);
    kernel->Add("/dev/video2", test::FakeV4l2::CaptureNode("")); // nameless: not listed
    kernel->Add("/dev/video3", test::FakeV4l2::CaptureNode("Second"));
    RecordingV4l2Backend backend(kernel);
    // The metadata-only node and the nameless one are not listed, so list position 1 is
    // /dev/video3.
    ASSERT_EQ(backend.CameraNames(), (std::vector<std::string>{"First", "Second"}));
    backend.OpenCapture(1);
    backend.OpenCapture(0);
    backend.OpenCapture(2);
    backend.OpenCapture(-1);
    // Positions 2 and -1 fall outside the two-camera list and never reach OpenCaptureNode.
    EXPECT_EQ(backend.opened, (std::vector<std::string>{"/dev/video3", "/dev/video0"}));
}

} // namespace
} // namespace lensorva
