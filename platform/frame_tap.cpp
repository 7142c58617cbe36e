// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/frame_tap.h"

#include <algorithm>
#include <utility>

namespace lensorva {

// At least one slot, so a capacity of 0 still holds one frame and the modulo below never divides
// by zero.
FrameTapQueue::FrameTapQueue(size_t capacity) : FSlots(std::max<size_t>(capacity, 1)) { }

void FrameTapQueue::Push(const RawFrame& frame)
{
    size_t index = 0;
    {
        const std::lock_guard lock(FMutex);
        if (FClosed)
            return;
        // Counted before the full test, so every dropped frame was counted as offered first.
        ++FOffered;
        if (FCount == FSlots.size()) {
            ++FDropped;
            return;
        }
        // The slot just past the last waiting one: head 3, count 2, 4 slots gives (3 + 2) % 4 = 1.
        index = (FHead + FCount) % FSlots.size();
    }
    // Outside the lock: the consumer only touches the slots counted, so the copy
    // never makes it wait. Only the stream's thread pushes.
    TappedFrame& slot = FSlots[index];
    slot.format = frame.format;
    slot.width = frame.width;
    slot.height = frame.height;
    slot.bytesPerLine = frame.bytesPerLine;
    slot.stamp = frame.stamp;
    // assign reuses the slot vector's capacity, which Pop swapped in from the consumer's frame.
    slot.bytes.assign(frame.data, frame.data + frame.bytesUsed);
    {
        const std::lock_guard lock(FMutex);
        // Counted only after the copy, so Pop never reaches a slot still being written.
        ++FCount;
    }
    FChanged.notify_all();
}

FrameTapQueue::Popped FrameTapQueue::Pop(TappedFrame& frame)
{
    const std::lock_guard lock(FMutex);
    if (FCount == 0)
        return FClosed ? Popped::Closed : Popped::Empty;
    using std::swap;
    // A swap rather than a move: the caller's old buffers become the slot's, to be reused by the
    // next Push.
    swap(FSlots[FHead], frame);
    FHead = (FHead + 1) % FSlots.size();
    --FCount;
    return Popped::Frame;
}

bool FrameTapQueue::WaitFor(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(FMutex);
    return FChanged.wait_for(lock, timeout, [this] { return Ready(); });
}

bool FrameTapQueue::Wait(std::stop_token stop)
{
    std::unique_lock lock(FMutex);
    // The stop_token overload of condition_variable_any also wakes on a stop request and then
    // returns the predicate's value.
    return FChanged.wait(lock, stop, [this] { return Ready(); });
}

uint64_t FrameTapQueue::Offered() const
{
    const std::lock_guard lock(FMutex);
    return FOffered;
}

uint64_t FrameTapQueue::Dropped() const
{
    const std::lock_guard lock(FMutex);
    return FDropped;
}

bool FrameTapQueue::Closed() const
{
    const std::lock_guard lock(FMutex);
    return FClosed;
}

void FrameTapQueue::Close()
{
    {
        const std::lock_guard lock(FMutex);
        FClosed = true;
    }
    FChanged.notify_all();
}

FrameTap::~FrameTap()
{
    Close();
}

std::shared_ptr<FrameTapQueue> FrameTap::Subscribe(size_t capacity)
{
    auto queue = std::make_shared<FrameTapQueue>(capacity);
    const std::lock_guard lock(FMutex);
    // A closed tap hands back a closed queue rather than null, so a consumer sees Closed from Pop
    // and needs no special case.
    if (FClosed) {
        queue->Close();
        return queue;
    }
    FQueues.push_back(queue);
    FSubscribers.store(FQueues.size(), std::memory_order_release);
    return queue;
}

void FrameTap::Unsubscribe(const std::shared_ptr<FrameTapQueue>& queue)
{
    const std::lock_guard lock(FMutex);
    // Also drops entries whose queue already went, so FSubscribers counts only live ones.
    std::erase_if(FQueues, [&](const std::weak_ptr<FrameTapQueue>& held) {
        const auto locked = held.lock();
        return !locked || locked == queue;
    });
    FSubscribers.store(FQueues.size(), std::memory_order_release);
}

void FrameTap::Offer(const RawFrame& frame)
{
    // An atomic read without the lock for the usual case of nobody listening.
    if (!Subscribed())
        return;
    {
        const std::lock_guard lock(FMutex);
        // Queues whose consumers let go leave here, so no copy is made for them.
        std::erase_if(FQueues, [this](const std::weak_ptr<FrameTapQueue>& held) {
            auto queue = held.lock();
            if (!queue)
                return true;
            // Strong references keep each queue alive through the pushes below even if its
            // consumer lets go meanwhile.
            FOffering.push_back(std::move(queue));
            return false;
        });
        FSubscribers.store(FQueues.size(), std::memory_order_release);
    }
    // The copies outside the tap's lock: subscribing never waits for them.
    for (const auto& queue : FOffering)
        queue->Push(frame);
    // Cleared but kept, so its capacity is reused for the next frame.
    FOffering.clear();
}

void FrameTap::Close()
{
    std::vector<std::shared_ptr<FrameTapQueue>> open;
    {
        const std::lock_guard lock(FMutex);
        // Set under the lock, so a concurrent Subscribe either sees it and returns a closed queue
        // or is already in FQueues to be closed here.
        FClosed = true;
        for (const auto& held : FQueues)
            if (auto queue = held.lock())
                open.push_back(std::move(queue));
        FQueues.clear();
        FSubscribers.store(0, std::memory_order_release);
    }
    // Closed outside the tap's lock, since each Close takes the queue's own mutex and wakes its
    // waiter.
    for (const auto& queue : open)
        queue->Close();
}

} // namespace lensorva
