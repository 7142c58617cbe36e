#include "platform/frame_pacer.h"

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

void FramePacer::interrupt()
{
    {
        const std::lock_guard lock(mutex_);
        interrupted_ = true;
    }
    wake_.notify_all();
}

} // namespace lensorva
