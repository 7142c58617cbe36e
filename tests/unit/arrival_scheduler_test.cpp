// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera/arrival_scheduler.h"
#include "support/event_wait.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace lensorva {
namespace {

using std::chrono::milliseconds;

TEST(ArrivalScheduler, RunsEachTaskOnThisThreadAfterItsDelayInWakingOrder)
{
    std::vector<int> runs;
    std::vector<bool> onThisThread;
    int next = 0;
    // Each run records its order and whether it ran on the thread the scheduler belongs to.
    ArrivalScheduler scheduler([&] {
        runs.push_back(next++);
        onThisThread.push_back(QThread::currentThread() == scheduler.thread());
    });
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(scheduler.Schedule(milliseconds(150)));
    ASSERT_TRUE(scheduler.Schedule(milliseconds(150)));
    // 60 ms of event processing, well short of the 150-ms delay, so any early run would show up
    // here.
    test::ProcessEventsFor(60);
    EXPECT_TRUE(runs.empty()) << "nothing runs before the delay";
    ASSERT_TRUE(test::WaitUntil([&] { return runs.size() == 2; }));
    // The clock started before Schedule, so at least the full 150 ms must have passed by the time
    // both tasks have run.
    EXPECT_GE(clock.elapsed(), 150);
    EXPECT_EQ(runs, (std::vector<int>{0, 1}));
    EXPECT_EQ(onThisThread, (std::vector<bool>{true, true}));
}

TEST(ArrivalScheduler, DestroyingItCancelsSleepingWorkersAtOnce)
{
    int runs = 0;
    QElapsedTimer clock;
    clock.start();
    {
        ArrivalScheduler scheduler([&] { ++runs; });
        // A minute-long delay: only cancellation in the destructor lets this block end quickly.
        ASSERT_TRUE(scheduler.Schedule(milliseconds(60'000)));
    }
    // Processing events after destruction would deliver any task still queued, and none may run.
    test::ProcessEventsFor(50);
    EXPECT_EQ(runs, 0);
    // The bound is loose next to the 60-s sleep, so only a destructor that waited out the sleep
    // fails it.
    EXPECT_LT(clock.elapsed(), 5'000) << "the exit does not wait out the sleep";
}

TEST(ArrivalScheduler, ATaskHandedOverButNotYetRunIsDroppedWithTheScheduler)
{
    int runs = 0;
    {
        ArrivalScheduler scheduler([&] { ++runs; });
        // Zero delay, so the worker finishes its wait at once. The msleep below keeps the event
        // loop from running before the scheduler is destroyed.
        ASSERT_TRUE(scheduler.Schedule(milliseconds(0)));
        // The worker hands its task over while this thread processes no events.
        QThread::msleep(100);
    }
    test::ProcessEventsFor(50);
    EXPECT_EQ(runs, 0);
}

} // namespace
} // namespace lensorva
