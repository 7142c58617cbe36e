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
    virtual Clock::time_point now();
    // Waits until `deadline`; false when interrupted before or during the wait.
    virtual bool waitUntil(Clock::time_point deadline);
    virtual void interrupt();

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool interrupted_ = false;
};

// The time between two frames at `fps` frames a second. A rate that is not
// positive reads as 30; a very slow one waits at most an hour, so the period
// and the deadlines built from it stay inside the clock's range.
FramePacer::Clock::duration FramePeriod(double fps);

} // namespace lensorva
