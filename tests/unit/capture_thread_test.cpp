// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/capture_thread.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace lensorva {
namespace {

using namespace std::chrono_literals;
using Result = ICaptureStream::FrameResult;

// Frames on demand: each queued value becomes one 4 x 2 frame filled with it;
// an empty entry ends the stream; "throw" makes the grab fail with an exception.
class ScriptedSource : public IFrameSource {
public:
    void Push(std::optional<int> value)
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back(value);
        changed_.notify_all();
    }
    void PushThrow() { Push(kThrow); }

    // Waits until the thread has asked for its `calls`-th frame, which means it
    // published everything before it.
    bool WaitForGrabCall(int calls)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 5s, [&] { return calls_ >= calls; });
    }

    bool Grab(cv::Mat& frame, FrameStamp&) override
    {
        std::unique_lock lock(mutex_);
        ++calls_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return interrupted_ || !queue_.empty(); });
        if (interrupted_)
            return false;
        const std::optional<int> value = queue_.front();
        queue_.pop_front();
        if (!value)
            return false;
        if (*value == kThrow)
            throw std::runtime_error("device gone");
        frame.create(2, 4, CV_8UC3);
        frame.setTo(cv::Scalar::all(*value));
        return true;
    }
    void Interrupt() override
    {
        const std::lock_guard lock(mutex_);
        interrupted_ = true;
        changed_.notify_all();
    }

private:
    static constexpr int kThrow = -1;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::optional<int>> queue_;
    int calls_ = 0;
    bool interrupted_ = false;
};

int ValueOf(const cv::Mat& frame)
{
    return frame.at<cv::Vec3b>(0, 0)[0];
}

TEST(CaptureThread, HandsOverOnlyTheNewestFrameOnce)
{
    ScriptedSource source;
    CaptureThread thread(source);
    cv::Mat frame;
    EXPECT_EQ(thread.Take(frame), Result::NoNewFrame) << "not started";
    thread.Start();
    EXPECT_EQ(thread.Take(frame), Result::NoNewFrame);
    EXPECT_TRUE(frame.empty());

    source.Push(1);
    ASSERT_TRUE(thread.WaitForFrame(5s));
    ASSERT_EQ(thread.Take(frame), Result::Frame);
    EXPECT_EQ(ValueOf(frame), 1);
    EXPECT_EQ(thread.Take(frame), Result::NoNewFrame) << "a frame is handed over once";
    EXPECT_EQ(ValueOf(frame), 1) << "no new frame leaves the old one alone";

    source.Push(2);
    source.Push(3);
    ASSERT_TRUE(source.WaitForGrabCall(4));
    ASSERT_EQ(thread.Take(frame), Result::Frame);
    EXPECT_EQ(ValueOf(frame), 3) << "frames the GUI missed are skipped";
    thread.Stop();
}

TEST(CaptureThread, EndOfStreamComesAfterTheLastFrameAndStays)
{
    ScriptedSource source;
    CaptureThread thread(source);
    thread.Start();
    source.Push(7);
    source.Push(std::nullopt);
    ASSERT_TRUE(source.WaitForGrabCall(2));
    cv::Mat frame;
    ASSERT_TRUE(thread.WaitForFrame(5s));
    // The last frame may or may not still be waiting; once taken, the end follows.
    Result result = thread.Take(frame);
    if (result == Result::Frame) {
        EXPECT_EQ(ValueOf(frame), 7);
        ASSERT_TRUE(thread.WaitForFrame(5s));
        result = thread.Take(frame);
    }
    EXPECT_EQ(result, Result::Ended);
    EXPECT_EQ(thread.Take(frame), Result::Ended);
}

TEST(CaptureThread, AnnouncesEachFrameAfterItCanBeTakenAndTheEndOnce)
{
    ScriptedSource source;
    CaptureThread thread(source);
    std::mutex mutex;
    std::condition_variable announced;
    std::vector<Result> seen; // what a take right inside the announcement finds
    thread.SetFrameReadyCallback([&] {
        cv::Mat frame;
        const Result result = thread.Take(frame);
        const std::lock_guard lock(mutex);
        seen.push_back(result);
        announced.notify_all();
    });
    thread.Start();
    source.Push(1);
    source.Push(2);
    source.Push(std::nullopt);
    source.Push(3); // never grabbed: the stream ended
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(announced.wait_for(lock, 5s, [&] { return seen.size() >= 3; }));
    }
    ASSERT_TRUE(source.WaitForGrabCall(3));
    thread.Stop();
    EXPECT_EQ(seen, (std::vector<Result>{Result::Frame, Result::Frame, Result::Ended}));
}

TEST(CaptureThread, AnErrorWhileGrabbingEndsTheStream)
{
    ScriptedSource source;
    CaptureThread thread(source);
    thread.Start();
    source.PushThrow();
    ASSERT_TRUE(thread.WaitForFrame(5s));
    cv::Mat frame;
    EXPECT_EQ(thread.Take(frame), Result::Ended);
}

TEST(CaptureThread, StopCutsABlockedGrabShort)
{
    ScriptedSource source;
    {
        CaptureThread thread(source);
        thread.Start();
        ASSERT_TRUE(source.WaitForGrabCall(1));
        // Leaving the scope stops and joins; a grab that was not interrupted would hang here.
    }
    SUCCEED();
}

TEST(CaptureThread, AFrameStillHeldElsewhereIsNeverOverwritten)
{
    ScriptedSource source;
    CaptureThread thread(source);
    thread.Start();
    cv::Mat frame;
    source.Push(1);
    ASSERT_TRUE(source.WaitForGrabCall(2));
    ASSERT_EQ(thread.Take(frame), Result::Frame);
    const cv::Mat kept = frame; // a reader keeps the first frame (shares its buffer)
    for (int value = 2; value <= 5; ++value) {
        source.Push(value);
        ASSERT_TRUE(source.WaitForGrabCall(value + 1));
        ASSERT_EQ(thread.Take(frame), Result::Frame);
        EXPECT_EQ(ValueOf(frame), value);
    }
    EXPECT_EQ(ValueOf(kept), 1) << "the buffers rotate, but not through one still in use";
    thread.Stop();
}

TEST(CaptureThread, TheTapGetsEveryFrameFromSubscribingOnUntilTheEnd)
{
    ScriptedSource source;
    CaptureThread thread(source);
    thread.Start();
    source.Push(1);
    ASSERT_TRUE(source.WaitForGrabCall(2)); // frame 1 went by before anyone subscribed
    const auto queue = thread.Tap().Subscribe(8);
    // The consumer on a thread of its own, as a recorder is.
    std::vector<int> seen;
    std::jthread consumer([&] {
        TappedFrame frame;
        while (queue->Wait(std::stop_token{}) && queue->Pop(frame) == FrameTapQueue::Popped::Frame) {
            EXPECT_EQ(frame.format, PixelFormat::Bgr24);
            EXPECT_EQ(frame.width, 4);
            EXPECT_EQ(frame.height, 2);
            EXPECT_EQ(frame.bytesPerLine, 12u);
            EXPECT_EQ(frame.bytes, std::vector<uint8_t>(24, static_cast<uint8_t>(frame.bytes.at(0))));
            seen.push_back(frame.bytes.at(0));
        }
    });
    for (int value = 2; value <= 6; ++value)
        source.Push(value);
    source.Push(std::nullopt); // the stream ends: the queue closes after what waits
    consumer.join();
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 4, 5, 6}));
    EXPECT_EQ(queue->Dropped(), 0u);
}

} // namespace
} // namespace lensorva
