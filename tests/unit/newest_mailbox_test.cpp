// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/newest_mailbox.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace lensorva {
namespace {

using namespace std::chrono_literals;

TEST(NewestMailbox, TheNewestValueWinsAndIsTakenOnce)
{
    using Taken = NewestMailbox<int>::Taken;
    NewestMailbox<int> mailbox;
    int value = 0;
    // A fresh mailbox has nothing to give, so Take reports Empty.
    EXPECT_EQ(mailbox.Take(value), Taken::Empty);
    int first = 1;
    // Put's result tells whether a waiting value was replaced, not whether the put succeeded.
    EXPECT_FALSE(mailbox.Put(first)) << "nothing waited, so nothing was dropped";
    int second = 2;
    // 2 replaces the still-waiting 1, so this Put reports a drop.
    EXPECT_TRUE(mailbox.Put(second));
    EXPECT_EQ(second, 1) << "the dropped value comes back to the writer";
    EXPECT_EQ(mailbox.Take(value), Taken::Value);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(mailbox.Take(value), Taken::Empty) << "taking empties the mailbox";
    // One drop in all: 1 replaced by 2; the first Put replaced nothing.
    EXPECT_EQ(mailbox.Dropped(), 1u);
}

TEST(NewestMailbox, BuffersRotateBetweenWriterAndReader)
{
    // Vectors make the exchange visible through their data pointers: values move between caller
    // and mailbox by swapping, not copying.
    NewestMailbox<std::vector<int>> mailbox;
    std::vector<int> writer(100, 7);
    const int* const written = writer.data();
    mailbox.Put(writer);
    std::vector<int> reader(100, 0);
    const int* const spent = reader.data();
    ASSERT_EQ(mailbox.Take(reader), NewestMailbox<std::vector<int>>::Taken::Value);
    EXPECT_EQ(reader.data(), written) << "taken without a copy";
    std::vector<int> next(100, 8);
    // After Take the mailbox holds the reader's old buffer; Put swaps it out to the writer but
    // returns false, since its contents were already taken.
    EXPECT_FALSE(mailbox.Put(next)) << "a spent buffer is not a dropped value";
    EXPECT_EQ(next.data(), spent) << "the reader's old buffer goes back to the writer";
}

TEST(NewestMailbox, StopEndsAWaitThatNoValueEnds)
{
    NewestMailbox<int> mailbox;
    std::stop_source stop;
    std::thread stopper([&] {
        // The delay makes it likely that Wait is already blocked when stop is requested.
        std::this_thread::sleep_for(20ms);
        stop.request_stop();
    });
    // Wait returns false when the stop token ends it with no value to take.
    EXPECT_FALSE(mailbox.Wait(stop.get_token()));
    stopper.join();
}

TEST(NewestMailbox, ClosingWakesTheReaderAndKeepsTheLastValue)
{
    NewestMailbox<int> mailbox;
    std::thread writer([&] {
        std::this_thread::sleep_for(20ms);
        int last = 5;
        mailbox.Put(last);
        mailbox.Close();
    });
    std::stop_source never;
    // This source is never stopped, so only the writer's Put or Close can end the wait, and Wait
    // then returns true.
    EXPECT_TRUE(mailbox.Wait(never.get_token()));
    writer.join();
    // After the join both the value and the close are in, so even a zero timeout reports ready.
    EXPECT_TRUE(mailbox.WaitFor(0ms));
    using Taken = NewestMailbox<int>::Taken;
    int value = 0;
    EXPECT_EQ(mailbox.Take(value), Taken::Value) << "the last value comes before the end";
    EXPECT_EQ(value, 5);
    // Closed is reported only once the waiting value has been taken.
    EXPECT_EQ(mailbox.Take(value), Taken::Closed);
    EXPECT_TRUE(mailbox.Closed());
    EXPECT_TRUE(mailbox.WaitFor(0ms)) << "closed stays ready after the last take";
}

TEST(NewestMailbox, AWaitForNothingTimesOut)
{
    NewestMailbox<int> mailbox;
    // No value and no close, so WaitFor returns false when its 10 ms run out.
    EXPECT_FALSE(mailbox.WaitFor(10ms));
}

TEST(NewestSlot, DiscardForgetsTheWaitingValueWithoutCountingADrop)
{
    // The slot offers Put, Take, Full, Discard and Dropped, with no waiting.
    NewestSlot<int> slot;
    int value = 3;
    slot.Put(value);
    // Discard empties the slot, so Take finds nothing and the next Put has nothing to replace,
    // leaving Dropped at 0.
    slot.Discard();
    EXPECT_FALSE(slot.Full());
    EXPECT_FALSE(slot.Take(value));
    int next = 4;
    EXPECT_FALSE(slot.Put(next));
    EXPECT_EQ(slot.Dropped(), 0u);
}

} // namespace
} // namespace lensorva
