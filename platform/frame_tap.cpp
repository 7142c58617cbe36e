#include "platform/frame_tap.h"

#include <algorithm>
#include <utility>

namespace lensorva {

FrameTapQueue::FrameTapQueue(size_t capacity) : slots_(std::max<size_t>(capacity, 1)) {}

void FrameTapQueue::push(const RawFrame& frame)
{
    size_t index = 0;
    {
        const std::lock_guard lock(mutex_);
        if (closed_)
            return;
        ++offered_;
        if (count_ == slots_.size()) {
            ++dropped_;
            return;
        }
        index = (head_ + count_) % slots_.size();
    }
    // Outside the lock: the consumer only touches the slots counted, so the copy
    // never makes it wait. Only the stream's thread pushes.
    TappedFrame& slot = slots_[index];
    slot.format = frame.format;
    slot.width = frame.width;
    slot.height = frame.height;
    slot.bytesPerLine = frame.bytesPerLine;
    slot.stamp = frame.stamp;
    slot.bytes.assign(frame.data, frame.data + frame.bytesUsed);
    {
        const std::lock_guard lock(mutex_);
        ++count_;
    }
    changed_.notify_all();
}

FrameTapQueue::Popped FrameTapQueue::pop(TappedFrame& frame)
{
    const std::lock_guard lock(mutex_);
    if (count_ == 0)
        return closed_ ? Popped::Closed : Popped::Empty;
    using std::swap;
    swap(slots_[head_], frame);
    head_ = (head_ + 1) % slots_.size();
    --count_;
    return Popped::Frame;
}

bool FrameTapQueue::waitFor(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return ready(); });
}

bool FrameTapQueue::wait(std::stop_token stop)
{
    std::unique_lock lock(mutex_);
    return changed_.wait(lock, stop, [this] { return ready(); });
}

uint64_t FrameTapQueue::offered() const
{
    const std::lock_guard lock(mutex_);
    return offered_;
}

uint64_t FrameTapQueue::dropped() const
{
    const std::lock_guard lock(mutex_);
    return dropped_;
}

bool FrameTapQueue::closed() const
{
    const std::lock_guard lock(mutex_);
    return closed_;
}

void FrameTapQueue::close()
{
    {
        const std::lock_guard lock(mutex_);
        closed_ = true;
    }
    changed_.notify_all();
}

FrameTap::~FrameTap()
{
    close();
}

std::shared_ptr<FrameTapQueue> FrameTap::subscribe(size_t capacity)
{
    auto queue = std::make_shared<FrameTapQueue>(capacity);
    const std::lock_guard lock(mutex_);
    if (closed_) {
        queue->close();
        return queue;
    }
    queues_.push_back(queue);
    subscribers_.store(queues_.size(), std::memory_order_release);
    return queue;
}

void FrameTap::unsubscribe(const std::shared_ptr<FrameTapQueue>& queue)
{
    const std::lock_guard lock(mutex_);
    std::erase_if(queues_, [&](const std::weak_ptr<FrameTapQueue>& held) {
        const auto locked = held.lock();
        return !locked || locked == queue;
    });
    subscribers_.store(queues_.size(), std::memory_order_release);
}

void FrameTap::offer(const RawFrame& frame)
{
    if (!subscribed())
        return;
    {
        const std::lock_guard lock(mutex_);
        // Queues whose consumers let go leave here, so no copy is made for them.
        std::erase_if(queues_, [this](const std::weak_ptr<FrameTapQueue>& held) {
            auto queue = held.lock();
            if (!queue)
                return true;
            offering_.push_back(std::move(queue));
            return false;
        });
        subscribers_.store(queues_.size(), std::memory_order_release);
    }
    // The copies outside the tap's lock: subscribing never waits for them.
    for (const auto& queue : offering_)
        queue->push(frame);
    offering_.clear();
}

void FrameTap::close()
{
    std::vector<std::shared_ptr<FrameTapQueue>> open;
    {
        const std::lock_guard lock(mutex_);
        closed_ = true;
        for (const auto& held : queues_)
            if (auto queue = held.lock())
                open.push_back(std::move(queue));
        queues_.clear();
        subscribers_.store(0, std::memory_order_release);
    }
    for (const auto& queue : open)
        queue->close();
}

} // namespace lensorva
