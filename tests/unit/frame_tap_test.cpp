// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/frame_tap.h"

#include <gtest/gtest.h>

#include <stop_token>
#include <thread>
#include <vector>

namespace lensorva {
namespace {

using namespace std::chrono_literals;
using Popped = FrameTapQueue::Popped;

// A raw frame of `bytes` whose sequence number is `sequence`.
RawFrame Frame(const std::vector<uint8_t>& bytes, uint64_t sequence)
{
    // This is YUYV, 2x1 pixels, 4 bytes per line. The frame only points at the caller's vector,
    // and the tests free or reuse that vector after Push, so the queue must copy the bytes.
    return {PixelFormat::Yuyv, 2, 1, 4, bytes.data(), bytes.size(), {std::nullopt, sequence}};
}

TEST(FrameTapQueue, KeepsTheOrderAndDropsWhatFindsItFull)
{
    // With capacity 3, frames 0 to 2 are kept and frames 3 and 4, which find it full, are dropped.
    // The newest frames are the ones lost, while Offered still counts all five.
    FrameTapQueue queue(3);
    for (uint8_t n = 0; n < 5; ++n) {
        const std::vector<uint8_t> bytes(4, n);
        queue.Push(Frame(bytes, n));
    }
    EXPECT_EQ(queue.Offered(), 5u);
    EXPECT_EQ(queue.Dropped(), 2u) << "the two that came while three waited";
    TappedFrame frame;
    for (uint8_t n = 0; n < 3; ++n) {
        ASSERT_EQ(queue.Pop(frame), Popped::Frame);
        EXPECT_EQ(frame.stamp.sequence, std::optional<uint64_t>(n)) << "oldest first, the waiting ones kept";
        EXPECT_EQ(frame.bytes, std::vector<uint8_t>(4, n));
        EXPECT_EQ(frame.format, PixelFormat::Yuyv);
        EXPECT_EQ(frame.width, 2);
        EXPECT_EQ(frame.bytesPerLine, 4u);
    }
    // An empty queue that is still open answers Empty, not Closed.
    EXPECT_EQ(queue.Pop(frame), Popped::Empty);
    const std::vector<uint8_t> later(4, 9);
    queue.Push(Frame(later, 9));
    ASSERT_EQ(queue.Pop(frame), Popped::Frame) << "room again once taken";
    EXPECT_EQ(frame.stamp.sequence, std::optional<uint64_t>(9));
    EXPECT_EQ(queue.Dropped(), 2u);
}

TEST(FrameTapQueue, BuffersRotateBetweenTheStreamAndTheConsumer)
{
    // With capacity 1, the test follows one vector's storage. The buffer that held frame 0 goes
    // back to the queue on the next Pop, is refilled by frame 2's Push and comes out again on the
    // last Pop.
    FrameTapQueue queue(1);
    const std::vector<uint8_t> bytes(1000, 1);
    TappedFrame frame;
    queue.Push(Frame(bytes, 0));
    ASSERT_EQ(queue.Pop(frame), Popped::Frame);
    queue.Push(Frame(bytes, 1));
    const uint8_t* const given = frame.bytes.data();
    ASSERT_EQ(queue.Pop(frame), Popped::Frame); // the first buffer goes back to the queue
    queue.Push(Frame(bytes, 2));
    ASSERT_EQ(queue.Pop(frame), Popped::Frame);
    EXPECT_EQ(frame.bytes.data(), given) << "the buffer given back carries a later frame, no new one made";
    EXPECT_EQ(frame.stamp.sequence, std::optional<uint64_t>(2));
}

TEST(FrameTapQueue, ClosingEndsTheWaitAfterWhatWaits)
{
    FrameTapQueue queue(2);
    // WaitFor returns false after its timeout when nothing waits. It returns true at once, even
    // with 0 ms, once a frame waits.
    EXPECT_FALSE(queue.WaitFor(1ms));
    const std::vector<uint8_t> bytes(4, 1);
    queue.Push(Frame(bytes, 0));
    EXPECT_TRUE(queue.WaitFor(0ms));
    // Close may run before or after the Pop below; either way the frame already waiting comes out
    // first. The jthread joins when the test ends.
    std::jthread closer([&queue] { queue.Close(); });
    TappedFrame frame;
    ASSERT_EQ(queue.Pop(frame), Popped::Frame);
    // With a token that never stops, Wait returns true because the queue has closed, and Pop then
    // reports Closed.
    EXPECT_TRUE(queue.Wait(std::stop_token{}));
    EXPECT_EQ(queue.Pop(frame), Popped::Closed);
    // A Push after Close is not kept.
    queue.Push(Frame(bytes, 1));
    EXPECT_EQ(queue.Pop(frame), Popped::Closed) << "nothing comes after the end";

    FrameTapQueue idle(1);
    std::stop_source stop;
    stop.request_stop();
    // A stop request ends Wait with false, even though the queue is neither closed nor holding a
    // frame.
    EXPECT_FALSE(idle.Wait(stop.get_token())) << "a consumer asked to end stops waiting";
}

TEST(FrameTap, CopiesForEachSubscriberOnlyWhileSubscribed)
{
    FrameTap tap;
    const std::vector<uint8_t> bytes(4, 7);
    EXPECT_FALSE(tap.Subscribed());
    // With no subscriber, Offer does nothing, and a later subscriber does not receive this frame.
    tap.Offer(Frame(bytes, 0)); // nobody listens: nothing happens

    // Each Subscribe gives a queue of its own, here with capacity 4, and every Offer is copied
    // into each subscribed queue.
    auto first = tap.Subscribe(4);
    auto second = tap.Subscribe(4);
    EXPECT_TRUE(tap.Subscribed());
    tap.Offer(Frame(bytes, 1));
    EXPECT_EQ(first->Offered(), 1u) << "frames before subscribing are not handed in";
    EXPECT_EQ(second->Offered(), 1u);

    // Unsubscribing stops further frames but leaves the frame already queued.
    tap.Unsubscribe(first);
    tap.Offer(Frame(bytes, 2));
    EXPECT_EQ(first->Offered(), 1u);
    EXPECT_EQ(second->Offered(), 2u);
    TappedFrame frame;
    EXPECT_EQ(first->Pop(frame), Popped::Frame) << "what waited stays";

    // The tap does not keep a queue alive. Once the consumer drops its pointer the queue is gone,
    // and the tap counts no subscriber.
    const std::weak_ptr<FrameTapQueue> released = second;
    second.reset(); // the consumer lets go
    tap.Offer(Frame(bytes, 3));
    EXPECT_TRUE(released.expired());
    EXPECT_FALSE(tap.Subscribed()) << "a queue let go is no longer served";
}

TEST(FrameTap, TheStreamsEndClosesEveryQueueAndEveryLaterOne)
{
    // The temporary tap is destroyed at the end of this statement, and that closes the queue it
    // handed out.
    auto queue = std::make_unique<FrameTap>()->Subscribe(2); // the tap goes with its stream
    TappedFrame frame;
    EXPECT_EQ(queue->Pop(frame), Popped::Closed);

    FrameTap tap;
    auto before = tap.Subscribe(2);
    const std::vector<uint8_t> bytes(4, 7);
    tap.Offer(Frame(bytes, 0));
    // After Close, queued frames still drain first. A queue subscribed after Close starts closed
    // and is not counted as a subscriber.
    tap.Close();
    EXPECT_EQ(before->Pop(frame), Popped::Frame);
    EXPECT_EQ(before->Pop(frame), Popped::Closed);
    auto after = tap.Subscribe(2);
    EXPECT_TRUE(after->Closed());
    EXPECT_FALSE(tap.Subscribed());
}

} // namespace
} // namespace lensorva
