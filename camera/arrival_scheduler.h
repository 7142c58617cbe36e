// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/owned_thread_group.h"

#include <QObject>

#include <chrono>
#include <functional>

namespace lensorva {

// Event codes of device-change notifications, as the window receives them.
constexpr unsigned DBT_DEVICEARRIVAL = 0x8000;
constexpr unsigned DBT_DEVICEREMOVECOMPLETE = 0x8004;

// Delayed re-scans after device arrivals. Each arrival gets its own worker
// thread, which sleeps off the GUI thread and then has the task run on the
// scheduler's thread, waiting until it has finished. Tasks run one after another,
// in the order the workers wake.
//
// Destroying the scheduler cancels every pending worker at once: a sleeping one
// wakes and ends, and a task handed over but not yet run is dropped. The workers
// are joined, but none is left sleeping, so shutting down is never delayed.
class ArrivalScheduler : public QObject {
    Q_OBJECT
public:
    explicit ArrivalScheduler(std::function<void()> task, QObject* parent = nullptr);
    ~ArrivalScheduler() override;

    // Starts one worker; false when no thread could be started.
    bool Schedule(std::chrono::milliseconds delay);

private:
    void Work(std::stop_token stop, std::chrono::milliseconds delay);
    void RunTask();

    std::function<void()> FTask;
    OwnedThreadGroup FWorkers;
};

} // namespace lensorva
