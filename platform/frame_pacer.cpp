#include "platform/frame_pacer.h"

#include <cmath>

namespace lensorva {

FramePacer::Clock::time_point FramePacer::now()
{
    return Clock::now();
}

bool FramePacer::waitUntil(Clock::time_point deadline)
{
    std::unique_lock lock(mutex_);
    wake_.wait_until(lock, deadline, [this] { return interrupted_; });
    return !interrupted_;
}

FramePacer::Clock::duration FramePeriod(double fps)
{
    using namespace std::chrono;
    constexpr duration<double> kLongest = hours(1);
    const duration<double> period(std::isfinite(fps) && fps > 0 ? 1.0 / fps : 1.0 / 30);
    // Compared in floating point: converting 1e300 seconds to ticks first would overflow.
    return duration_cast<FramePacer::Clock::duration>(std::min(period, kLongest));
}

void FramePacer::interrupt()
{
    {
        const std::lock_guard lock(mutex_);
        interrupted_ = true;
    }
    wake_.notify_all();
}

} // namespace lensorva
