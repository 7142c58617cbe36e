// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera/arrival_scheduler.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace lensorva {

namespace {

// A task handed to the scheduler's thread; the worker waits for it to be done.
struct Handover {
    std::mutex mutex;
    std::condition_variable_any changed;
    bool done = false;
};

} // namespace

ArrivalScheduler::ArrivalScheduler(std::function<void()> task, QObject* parent)
    : QObject(parent), FTask(std::move(task))
{
}

ArrivalScheduler::~ArrivalScheduler()
{
    // Wakes every worker, sleeping or waiting for its task, and joins them. Tasks
    // already handed over are queued events of this object: QObject drops them as
    // it is destroyed.
    FWorkers.StopAll();
}

bool ArrivalScheduler::Schedule(std::chrono::milliseconds delay)
{
    return FWorkers.Start([this, delay](std::stop_token stop) { Work(stop, delay); }).has_value();
}

void ArrivalScheduler::Work(std::stop_token stop, std::chrono::milliseconds delay)
{
    {
        std::mutex mutex;
        std::condition_variable_any sleeper;
        std::unique_lock lock(mutex);
        sleeper.wait_for(lock, stop, delay, [] { return false; });
    }
    if (stop.stop_requested())
        return;
    auto handover = std::make_shared<Handover>();
    QMetaObject::invokeMethod(
        this,
        [this, handover] {
            RunTask();
            {
                const std::lock_guard lock(handover->mutex);
                handover->done = true;
            }
            handover->changed.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(handover->mutex);
    handover->changed.wait(lock, stop, [&] { return handover->done; });
}

void ArrivalScheduler::RunTask()
{
    // No exception may leave a call handed to the event loop.
    try {
        if (FTask)
            FTask();
    } catch (...) {
    }
}

} // namespace lensorva
