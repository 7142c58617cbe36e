// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace lensorva {

// The clock a simulated camera paces its frames by. Waits end early once
// `interrupt()` was called (from any thread); tests put a clock of their own here.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    virtual ~FramePacer() = default;
    virtual Clock::time_point Now();
    // Waits until `deadline`; false when interrupted before or during the wait.
    virtual bool WaitUntil(Clock::time_point deadline);
    virtual void Interrupt();

private:
    std::mutex FMutex;
    std::condition_variable FWake;
    bool FInterrupted = false;
};

// The time between two frames at `fps` frames a second. A rate that is not
// positive reads as 30; a very slow one waits at most an hour, so the period
// and the deadlines built from it stay inside the clock's range.
FramePacer::Clock::duration FramePeriod(double fps);

} // namespace lensorva
