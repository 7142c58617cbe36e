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
    EXPECT_EQ(mailbox.take(value), Taken::Empty);
    int first = 1;
    EXPECT_FALSE(mailbox.put(first)) << "nothing waited, so nothing was dropped";
    int second = 2;
    EXPECT_TRUE(mailbox.put(second));
    EXPECT_EQ(second, 1) << "the dropped value comes back to the writer";
    EXPECT_EQ(mailbox.take(value), Taken::Value);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(mailbox.take(value), Taken::Empty) << "taking empties the mailbox";
    EXPECT_EQ(mailbox.dropped(), 1u);
}

TEST(NewestMailbox, BuffersRotateBetweenWriterAndReader)
{
    NewestMailbox<std::vector<int>> mailbox;
    std::vector<int> writer(100, 7);
    const int* const written = writer.data();
    mailbox.put(writer);
    std::vector<int> reader(100, 0);
    const int* const spent = reader.data();
    ASSERT_EQ(mailbox.take(reader), NewestMailbox<std::vector<int>>::Taken::Value);
    EXPECT_EQ(reader.data(), written) << "taken without a copy";
    std::vector<int> next(100, 8);
    EXPECT_FALSE(mailbox.put(next)) << "a spent buffer is not a dropped value";
    EXPECT_EQ(next.data(), spent) << "the reader's old buffer goes back to the writer";
}

TEST(NewestMailbox, StopEndsAWaitThatNoValueEnds)
{
    NewestMailbox<int> mailbox;
    std::stop_source stop;
    std::thread stopper([&] {
        std::this_thread::sleep_for(20ms);
        stop.request_stop();
    });
    EXPECT_FALSE(mailbox.wait(stop.get_token()));
    stopper.join();
}

TEST(NewestMailbox, ClosingWakesTheReaderAndKeepsTheLastValue)
{
    NewestMailbox<int> mailbox;
    std::thread writer([&] {
        std::this_thread::sleep_for(20ms);
        int last = 5;
        mailbox.put(last);
        mailbox.close();
    });
    std::stop_source never;
    EXPECT_TRUE(mailbox.wait(never.get_token()));
    writer.join();
    EXPECT_TRUE(mailbox.waitFor(0ms));
    using Taken = NewestMailbox<int>::Taken;
    int value = 0;
    EXPECT_EQ(mailbox.take(value), Taken::Value) << "the last value comes before the end";
    EXPECT_EQ(value, 5);
    EXPECT_EQ(mailbox.take(value), Taken::Closed);
    EXPECT_TRUE(mailbox.closed());
    EXPECT_TRUE(mailbox.waitFor(0ms)) << "closed stays ready after the last take";
}

TEST(NewestMailbox, AWaitForNothingTimesOut)
{
    NewestMailbox<int> mailbox;
    EXPECT_FALSE(mailbox.waitFor(10ms));
}

TEST(NewestSlot, DiscardForgetsTheWaitingValueWithoutCountingADrop)
{
    NewestSlot<int> slot;
    int value = 3;
    slot.put(value);
    slot.discard();
    EXPECT_FALSE(slot.full());
    EXPECT_FALSE(slot.take(value));
    int next = 4;
    EXPECT_FALSE(slot.put(next));
    EXPECT_EQ(slot.dropped(), 0u);
}

} // namespace
} // namespace lensorva
