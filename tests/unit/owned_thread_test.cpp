// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/owned_thread.h"
#include "platform/owned_thread_group.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace lensorva {
namespace {

using namespace std::chrono_literals;

// Waits on the stop token alone, as a well-behaved body does.
void WaitForStop(std::stop_token stop)
{
    // The mutex is local and nothing notifies the condition, and the predicate is always false, so
    // only the stop token's request ends this wait.
    std::mutex mutex;
    std::condition_variable_any never;
    std::unique_lock lock(mutex);
    never.wait(lock, stop, [] { return false; });
}

TEST(OwnedThread, DestructionAsksTheThreadToStopAndWaitsForIt)
{
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    {
        OwnedThread thread;
        ASSERT_TRUE(thread.Start([&](std::stop_token stop) {
            started = true;
            WaitForStop(stop);
            std::this_thread::sleep_for(20ms); // a slow ending must still be waited for
            finished = true;
        }));
        // Spinning until the body has begun makes finished == false show that the scope has not
        // yet been left.
        while (!started)
            std::this_thread::yield();
        EXPECT_FALSE(finished);
    }
    // Set only after the 20 ms sleep, so leaving the scope joined the thread rather than leaving
    // it running.
    EXPECT_TRUE(finished);
}

TEST(OwnedThread, WakeUpReachesAThreadBlockedInPoll)
{
    // The body below blocks in poll and never reads the stop token, so this eventfd is its only
    // way out.
    const int wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ASSERT_GE(wakeFd, 0);
    std::atomic<bool> finished{false};
    OwnedThread thread;
    // Start's optional second argument is a wake-up run when stop is asked; writing 1 to the
    // eventfd makes it readable, which ends the poll.
    ASSERT_TRUE(thread.Start(
        [&](std::stop_token) {
            pollfd entry{wakeFd, POLLIN, 0};
            ::poll(&entry, 1, -1); // no timeout: only the wake-up ends it
            finished = true;
        },
        [wakeFd] {
            const uint64_t one = 1;
            [[maybe_unused]] const auto written = ::write(wakeFd, &one, sizeof one);
        }));
    // finished is already true when Stop returns, so Stop runs the wake-up and then joins.
    thread.Stop();
    EXPECT_TRUE(finished);
    EXPECT_FALSE(thread.Running());
    ::close(wakeFd);
}

TEST(OwnedThread, AStopAskedThroughItsSourceWakesTheThreadToo)
{
    std::atomic<int> wakeUps{0};
    OwnedThread thread;
    ASSERT_TRUE(thread.Start(WaitForStop, [&] { ++wakeUps; }));
    // The returned source shares the thread's stop state, so a request through it counts as a stop
    // of this thread.
    std::stop_source source = thread.StopSource();
    source.request_stop();
    // Two stop requests, through the source and then Stop, yet the count below must stay at one.
    thread.Stop();
    EXPECT_EQ(wakeUps, 1) << "woken once, however often stop is asked";
}

TEST(OwnedThread, StartsOnlyOnceAndStopsSafelyWhenNeverStarted)
{
    OwnedThread idle;
    // Stop on a thread never started must return without harm and leave it not running.
    idle.Stop();
    EXPECT_FALSE(idle.Running());

    std::atomic<int> runs{0};
    OwnedThread thread;
    EXPECT_TRUE(thread.Start([&](std::stop_token stop) {
        ++runs;
        WaitForStop(stop);
    }));
    // While a body runs, a second Start returns false and its body never runs, so runs stays 1.
    EXPECT_FALSE(thread.Start([&](std::stop_token) { ++runs; })) << "a second body while one runs";
    thread.Stop();
    EXPECT_EQ(runs, 1);
}

TEST(OwnedThread, AThreadThatStopsItselfDoesNotWaitForItself)
{
    std::atomic<bool> asked{false};
    OwnedThread thread;
    std::mutex mutex;
    // Holding the mutex keeps the body from calling Stop until Start has returned and the lock is
    // released.
    std::unique_lock lock(mutex);
    ASSERT_TRUE(thread.Start([&](std::stop_token stop) {
        const std::lock_guard started(mutex); // after the owner let go
        // Stop from inside its own thread must still request stop but return without joining,
        // since a thread cannot join itself.
        thread.Stop();
        asked = stop.stop_requested();
    }));
    lock.unlock();
    while (!asked)
        std::this_thread::yield();
    // Stop from the owner then waits for the finished body.
    thread.Stop();
    EXPECT_TRUE(asked);
}

TEST(OwnedThreadGroup, DestructionStopsEveryRunningThreadAndWaitsForAll)
{
    std::atomic<int> finished{0};
    {
        OwnedThreadGroup group;
        for (int i = 0; i < 3; ++i) {
            // Start's result is tested as a bool here and, below, used through -> as a stop handle
            // for that one thread.
            ASSERT_TRUE(group.Start([&](std::stop_token stop) {
                WaitForStop(stop);
                std::this_thread::sleep_for(10ms);
                ++finished;
            }));
        }
        // Running counts threads still alive; all three are blocked in WaitForStop.
        EXPECT_EQ(group.Running(), 3);
    }
    EXPECT_EQ(finished, 3);
}

TEST(OwnedThreadGroup, EachSourceStopsOnlyItsOwnThread)
{
    std::atomic<int> finished{0};
    OwnedThreadGroup group;
    auto first = group.Start([&](std::stop_token stop) {
        WaitForStop(stop);
        ++finished;
    });
    auto second = group.Start([&](std::stop_token stop) {
        WaitForStop(stop);
        ++finished;
    });
    ASSERT_TRUE(first && second);
    first->request_stop();
    while (finished < 1)
        std::this_thread::yield();
    // The extra 10 ms gives the second thread time to end wrongly; it must still be waiting.
    std::this_thread::sleep_for(10ms);
    EXPECT_EQ(finished, 1);
    // The first thread, once finished, is no longer counted as running.
    EXPECT_EQ(group.Running(), 1);
}

} // namespace
} // namespace lensorva
