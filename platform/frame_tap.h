// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/frame_stamp.h"
#include "platform/pixel_format.h"
#include "platform/raw_frame.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <vector>

namespace lensorva {

// One frame as the camera captured it, owned: the JPEG bytes of an MJPG frame, the
// rows of a raw one.
struct TappedFrame {
    PixelFormat format = PixelFormat::Other;
    int width = 0;
    int height = 0;
    size_t bytesPerLine = 0; // 0 for compressed formats
    std::vector<uint8_t> bytes;
    FrameStamp stamp;
};

// A consumer's end of a frame tap: the stream's frames in the order captured, at
// most `capacity` of them waiting. A frame that finds the queue full is dropped and
// counted, so a consumer that falls behind never holds up capture or the view.
// One thread hands frames in (the stream's), one takes them out (the consumer's).
class FrameTapQueue {
public:
    explicit FrameTapQueue(size_t capacity);
    FrameTapQueue(const FrameTapQueue&) = delete;
    FrameTapQueue& operator=(const FrameTapQueue&) = delete;

    enum class Popped {
        Frame,  // the oldest waiting frame is now the caller's
        Empty,  // nothing waits yet
        Closed, // nothing waits, and nothing more will come (the stream ended)
    };
    // Moves the oldest waiting frame into `frame`; the buffers `frame` held go back
    // to the queue, so a steady stream allocates nothing once they are large enough.
    Popped Pop(TappedFrame& frame);
    // Waits until a frame waits or the queue is closed; false on timeout.
    bool WaitFor(std::chrono::milliseconds timeout);
    // The same until `stop` is requested; false for that.
    bool Wait(std::stop_token stop);

    size_t Capacity() const { return FSlots.size(); }
    // Frames handed in since subscribing, and those of them dropped for a full queue.
    uint64_t Offered() const;
    uint64_t Dropped() const;
    bool Closed() const;

    // The stream's side (FrameTap): copies `frame` in unless the queue is full.
    void Push(const RawFrame& frame);
    void Close();

private:
    bool Ready() const { return FCount > 0 || FClosed; }

    mutable std::mutex FMutex;
    std::condition_variable_any FChanged;
    std::vector<TappedFrame> FSlots; // a ring: count_ frames from head_ on
    size_t FHead = 0;
    size_t FCount = 0;
    uint64_t FOffered = 0;
    uint64_t FDropped = 0;
    bool FClosed = false;
};

// Where a capture stream hands every frame it captures (before the view takes the
// newest), for consumers beside the view: a recorder, later a virtual camera. They
// subscribe and let go at any time, also while the stream runs; the stream copies a
// frame only for the queues subscribed, so a tap nobody listens to costs it one
// atomic read per frame. A frame the camera damaged (flagged, empty or short) never
// reaches the tap; a JPEG is not decoded on the way, so one whose data is damaged
// inside may (its consumer's decoder tells).
class FrameTap {
public:
    FrameTap() = default;
    // Closes every queue still subscribed: nothing more comes.
    ~FrameTap();
    FrameTap(const FrameTap&) = delete;
    FrameTap& operator=(const FrameTap&) = delete;

    // A new queue that receives the frames captured from now on; any thread. The
    // subscription ends when the last reference to the queue goes (or unsubscribe).
    // After the stream ended the queue comes closed.
    std::shared_ptr<FrameTapQueue> Subscribe(size_t capacity);
    // Ends a subscription now; the queue keeps what waits in it (and a frame being
    // handed in at this moment).
    void Unsubscribe(const std::shared_ptr<FrameTapQueue>& queue);

    // The stream's thread: whether anyone listens, so that a frame is prepared for the
    // tap only then.
    bool Subscribed() const { return FSubscribers.load(std::memory_order_acquire) > 0; }
    // The stream's thread: a copy of `frame` for every queue subscribed.
    void Offer(const RawFrame& frame);
    // The stream ended: every queue is closed, and so is every later one.
    void Close();

private:
    std::mutex FMutex;
    std::vector<std::weak_ptr<FrameTapQueue>> FQueues;
    std::vector<std::shared_ptr<FrameTapQueue>> FOffering; // the stream's thread only
    std::atomic<size_t> FSubscribers{0};
    bool FClosed = false;
};

} // namespace lensorva
