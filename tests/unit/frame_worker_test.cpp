// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/capture_stream.h"
#include "processing/frame_worker.h"
#include "processing/image_process.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <atomic>
#include <future>
#include <set>
#include <stdexcept>

namespace lensorva {
namespace {

using namespace std::chrono_literals;
using Outcome = FrameWorker::Outcome;

// A camera the test drives: `Arrive(n)` makes frame n the newest (4 x 2, every
// pixel (n, n, n)) and announces it, as a capture thread does. A gate can hold
// the worker inside `takeFrame`, so the test can act while a frame is in work.
class HandStream : public ICaptureStream {
public:
    void Configure(const StreamConfig&) override { }
    void SetFrameReadyCallback(std::function<void()> callback) override { ready_ = std::move(callback); }
    void Start() override { }

    using ICaptureStream::TakeFrame;
    // Counts the take and wakes WaitForTakes before anything else, so a test can see a take begin
    // even while the gate holds it. A fresh frame wins over the end: after Arrive then End, this
    // take returns Frame and only the next one returns Ended.
    FrameResult TakeFrame(cv::Mat& frame, FrameStamp&) override
    {
        std::unique_lock lock(mutex_);
        ++takes_;
        changed_.notify_all();
        FrameResult result = ended_ ? FrameResult::Ended : FrameResult::NoNewFrame;
        if (fresh_) {
            fresh_ = false;
            // A clone, so a later Arrive that replaces newest_ cannot change a frame the worker
            // already holds.
            frame = newest_.clone();
            result = FrameResult::Frame;
        }
        // Held here, the frame counts as taken and in work.
        changed_.wait(lock, [this] { return open_; });
        // The throw comes after the fresh frame was consumed, so that frame is lost and the test
        // must Arrive again before the worker gets one.
        if (throwNext_) {
            throwNext_ = false;
            throw std::runtime_error("device gone\n> for a moment");
        }
        return result;
    }

    void Arrive(const cv::Mat& frame)
    {
        {
            const std::lock_guard lock(mutex_);
            newest_ = frame.clone();
            fresh_ = true;
        }
        // ready_ is called after the lock is released, so a callback that takes a frame at once
        // does not lock mutex_ a second time. It is called without a check, so a callback must be
        // set before the first Arrive or End.
        ready_();
    }
    void Arrive(int number) { Arrive(cv::Mat(2, 4, CV_8UC3, cv::Scalar::all(number))); }
    void End()
    {
        {
            const std::lock_guard lock(mutex_);
            ended_ = true;
        }
        ready_();
    }
    void ThrowOnNextTake()
    {
        const std::lock_guard lock(mutex_);
        throwNext_ = true;
    }
    // Closing the gate holds the next take until it opens again.
    void SetGate(bool open)
    {
        const std::lock_guard lock(mutex_);
        open_ = open;
        changed_.notify_all();
    }
    // Returns false after five seconds without reaching the count, so a hung worker fails the test
    // instead of stalling it; the notify in TakeFrame wakes it.
    bool WaitForTakes(int count)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 5s, [&] { return takes_ >= count; });
    }
    int Takes()
    {
        const std::lock_guard lock(mutex_);
        return takes_;
    }

private:
    std::function<void()> ready_;
    std::mutex mutex_;
    std::condition_variable changed_;
    cv::Mat newest_;
    bool fresh_ = false;
    bool ended_ = false;
    bool throwNext_ = false;
    // The gate starts open, so takes pass straight through until a test closes it.
    bool open_ = true;
    int takes_ = 0;
};

class FrameWorkerTest : public ::testing::Test {
protected:
    // Start runs at once, so each test begins with a running worker whose notification callback
    // only counts wake-ups.
    void MakeWorker(Orientation flipMode = FlipNone, FilterKind filterMode = FilterNormalColor)
    {
        worker = std::make_unique<FrameWorker>(
            stream, [this] { ++notifications; }, flipMode, filterMode);
        worker->Start();
    }
    // The value of the frame the window got (the camera's frame number).
    int TakenNumber() { return worker->Taken().frame.at<cv::Vec3b>(0, 0)[0]; }

    // Members are destroyed in reverse order of declaration, so declaring stream before worker
    // destroys the worker first.
    HandStream stream; // outlives the worker
    // Atomic, since the test reads the count while the worker's callback may bump it.
    std::atomic<int> notifications{0};
    std::unique_ptr<FrameWorker> worker;
};

// After frame 1 finishes, frames 2 to 4 arrive while it waits untaken; the worker only looks again
// once frame 1 is taken, and then finds 4, the newest.
TEST_F(FrameWorkerTest, TheNewestFrameWinsAndNothingQueuesWhileOneWaits)
{
    MakeWorker();
    EXPECT_EQ(worker->Take(), Outcome::None) << "nothing before the first frame";
    stream.Arrive(1);
    ASSERT_TRUE(worker->WaitForFinished(5s));
    for (int number = 2; number <= 4; ++number)
        stream.Arrive(number);
    ASSERT_TRUE(worker->WaitUntilIdle(5s));
    EXPECT_EQ(stream.Takes(), 1) << "a finished frame waits: frames that will not be shown are not taken";
    EXPECT_EQ(notifications, 1);

    ASSERT_EQ(worker->Take(), Outcome::Frame);
    EXPECT_EQ(TakenNumber(), 1);
    const QImage& picture = worker->Taken().picture;
    EXPECT_EQ(picture.format(), QImage::Format_RGB32);
    EXPECT_EQ(picture.size(), QSize(4, 2));
    // pixel(3, 1) is the bottom right pixel of the 4 x 2 picture; value 1 in every channel gives
    // qRgb(1, 1, 1).
    EXPECT_EQ(picture.pixel(3, 1), qRgb(1, 1, 1));

    ASSERT_TRUE(worker->WaitForFinished(5s));
    ASSERT_EQ(worker->Take(), Outcome::Frame);
    EXPECT_EQ(TakenNumber(), 4) << "2 and 3 were skipped";
    ASSERT_TRUE(worker->WaitUntilIdle(5s));
    EXPECT_EQ(stream.Takes(), 3) << "the second take, then one more look that found nothing";
    EXPECT_EQ(notifications, 1) << "coalesced until the window says it was woken";
    // Notified re-arms the wake-up, so frame 5 finishing raises the count to 2.
    worker->Notified();
    stream.Arrive(5);
    ASSERT_TRUE(worker->WaitForFinished(5s));
    EXPECT_EQ(notifications, 2);
}

// Each round arrives, finishes and is taken before the next, so the set of picture addresses
// counts the distinct buffers used over nine frames.
TEST_F(FrameWorkerTest, BuffersCirculateWithoutNewStorage)
{
    MakeWorker();
    std::set<const uchar*> pictures;
    for (int number = 1; number <= 9; ++number) {
        stream.Arrive(number);
        ASSERT_TRUE(worker->WaitForFinished(5s));
        ASSERT_EQ(worker->Take(), Outcome::Frame);
        EXPECT_EQ(worker->Taken().picture.pixel(0, 0), qRgb(number, number, number));
        pictures.insert(worker->Taken().picture.constBits());
    }
    EXPECT_EQ(pictures.size(), 3u) << "being made, waiting, taken: three pictures take turns";
}

TEST_F(FrameWorkerTest, AModeChangeDropsWhatWasMadeUnderTheOldModes)
{
    MakeWorker();
    cv::Mat frame(2, 4, CV_8UC3, cv::Scalar::all(0));
    // In a 2 x 4 frame FlipUpsideDown moves this pixel to row 1, column 0, which the checks
    // further down look at.
    frame.at<cv::Vec3b>(0, 0) = {9, 9, 9}; // top left: where a mirror moves it shows

    // Finished, not yet taken: dropped.
    stream.Arrive(frame);
    ASSERT_TRUE(worker->WaitForFinished(5s));
    // The finished frame was made without a flip, so after this change Take must not return it.
    worker->SetModes(FlipMirror, FilterNormalColor);
    ASSERT_TRUE(worker->WaitUntilIdle(5s));
    EXPECT_EQ(worker->Take(), Outcome::None);
    // Take 2 found no fresh frame, but it shows the worker looked again right after dropping the
    // old one.
    EXPECT_EQ(stream.Takes(), 2) << "the worker looked for a newer frame at once";

    // In work while the modes change: dropped when finished, and looked for again.
    stream.SetGate(false);
    stream.Arrive(frame);
    // Take 3 has taken the frame and is held at the closed gate, so the mode change below lands
    // while that frame is in work.
    ASSERT_TRUE(stream.WaitForTakes(3));
    worker->SetModes(FlipUpsideDown, FilterNormalColor);
    stream.Arrive(frame); // the newer frame the second look finds
    stream.SetGate(true);
    // Take 3 returns the frame made under the old modes, which is dropped; the following take gets
    // the frame that arrived while the gate was closed.
    ASSERT_TRUE(worker->WaitForFinished(5s));
    ASSERT_EQ(worker->Take(), Outcome::Frame);
    EXPECT_EQ(worker->Taken().frame.at<cv::Vec3b>(1, 0), cv::Vec3b(9, 9, 9)) << "upside down: the new mode";
    // QImage::pixel takes x then y, so (0, 1) is the same row 1, column 0 as the frame check
    // above.
    EXPECT_EQ(worker->Taken().picture.pixel(0, 1), qRgb(9, 9, 9));

    // Setting the same modes again changes nothing.
    stream.Arrive(frame);
    ASSERT_TRUE(worker->WaitForFinished(5s));
    // The same modes as before, so the finished frame stays and Take still returns it.
    worker->SetModes(FlipUpsideDown, FilterNormalColor);
    EXPECT_EQ(worker->Take(), Outcome::Frame);
}

TEST_F(FrameWorkerTest, ErrorsAreHandedOverAndTheNextFrameWorks)
{
    MakeWorker(FlipNone, FilterBinarization);
    // With the binarization filter a colour conversion runs; a two-channel frame makes OpenCV
    // throw, and the worker is expected to hand its message over as an Error outcome.
    stream.Arrive(cv::Mat(2, 4, CV_8UC2, cv::Scalar::all(1))); // no colour conversion accepts it
    ASSERT_TRUE(worker->WaitForFinished(5s));
    ASSERT_EQ(worker->Take(), Outcome::Error);
    EXPECT_EQ(worker->Taken().error,
              "Invalid number of channels in input image: 'VScn::contains(scn)' where 'scn' is 2");
    EXPECT_EQ(worker->Taken().frame.type(), CV_8UC2) << "the frame itself is handed over";
    EXPECT_FALSE(worker->Taken().pictureWritten);

    // The take consumes frame 200 before it throws, so a second Arrive(200) is needed below for a
    // working frame.
    stream.ThrowOnNextTake();
    stream.Arrive(200);
    ASSERT_TRUE(worker->WaitForFinished(5s));
    ASSERT_EQ(worker->Take(), Outcome::Error);
    // The stream's message holds a line break followed by "> "; the worker is expected to fold
    // them into one space.
    EXPECT_EQ(worker->Taken().error, "device gone for a moment");
    EXPECT_TRUE(worker->Taken().frame.empty()) << "no frame came out of the stream";

    stream.Arrive(200);
    ASSERT_TRUE(worker->WaitForFinished(5s));
    ASSERT_EQ(worker->Take(), Outcome::Frame);
    // Binarization turns the value 200 into white, 255 in every channel.
    EXPECT_EQ(worker->Taken().picture.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_TRUE(worker->Taken().error.isEmpty());
}

TEST_F(FrameWorkerTest, TheEndIsToldOnceAndThenOnEveryTake)
{
    MakeWorker();
    stream.Arrive(1);
    stream.End();
    ASSERT_TRUE(worker->WaitForFinished(5s));
    worker->Notified(); // as the window does: first the wake-up is acknowledged, then the frame taken
    // Taking the frame lets the worker look again, and that look finds the end.
    EXPECT_EQ(worker->Take(), Outcome::Frame) << "a frame before the end is still shown";
    ASSERT_TRUE(worker->WaitForFinished(5s));
    EXPECT_EQ(worker->Take(), Outcome::Ended);
    EXPECT_EQ(worker->Take(), Outcome::Ended);
    stream.Arrive(2);
    ASSERT_TRUE(worker->WaitUntilIdle(5s));
    EXPECT_EQ(worker->Take(), Outcome::Ended) << "nothing is taken after the end";
    // One wake-up for frame 1 and one for the end; the late Arrive(2) adds none.
    EXPECT_EQ(notifications, 2);
}

TEST_F(FrameWorkerTest, StopWaitsForTheFrameInWorkAndLateAnnouncementsAreHarmless)
{
    MakeWorker(FlipNone, FilterGaussianBlur);
    stream.SetGate(false);
    stream.Arrive(1);
    // Take 1 is held at the closed gate, so Stop is called with a frame in work.
    ASSERT_TRUE(stream.WaitForTakes(1));
    auto stopped = std::async(std::launch::async, [this] { worker->Stop(); });
    EXPECT_EQ(stopped.wait_for(50ms), std::future_status::timeout) << "the frame in work finishes first";
    stream.SetGate(true);
    ASSERT_EQ(stopped.wait_for(5s), std::future_status::ready);
    const int takes = stream.Takes();
    // Arrive calls ready_ on this thread; the take count must not change after Stop.
    stream.Arrive(2);
    EXPECT_EQ(stream.Takes(), takes) << "a stopped worker takes nothing";
    worker.reset();
    // After reset, ready_ still holds whatever callback was set; Arrive and End call it, and the
    // test only needs that call to do no harm.
    stream.Arrive(3); // the stream outlives the worker and may still announce
    stream.End();
}

} // namespace
} // namespace lensorva
