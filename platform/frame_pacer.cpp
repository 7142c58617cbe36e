// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/frame_pacer.h"

#include <cmath>

namespace lensorva {

FramePacer::Clock::time_point FramePacer::Now()
{
    return Clock::now();
}

bool FramePacer::WaitUntil(Clock::time_point deadline)
{
    std::unique_lock lock(FMutex);
    // The predicate reads FInterrupted under the mutex, so an Interrupt() made before the wait
    // returns at once and spurious wakeups are ignored.
    FWake.wait_until(lock, deadline, [this] { return FInterrupted; });
    return !FInterrupted;
}

FramePacer::Clock::duration FramePeriod(double fps)
{
    using namespace std::chrono;
    constexpr duration<double> kLongest = hours(1);
    // NaN, infinity, zero and negative rates fall back to 30 fps; 0.0001 fps gives 10000 s, capped
    // to 3600.
    const duration<double> period(std::isfinite(fps) && fps > 0 ? 1.0 / fps : 1.0 / 30);
    // Compared in floating point: converting 1e300 seconds to ticks first would overflow.
    return duration_cast<FramePacer::Clock::duration>(std::min(period, kLongest));
}

void FramePacer::Interrupt()
{
    {
        const std::lock_guard lock(FMutex);
        // Never reset, so every later wait ends at once too.
        FInterrupted = true;
    }
    FWake.notify_all();
}

} // namespace lensorva
