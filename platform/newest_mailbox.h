// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <utility>

namespace lensorva {

// One slot holding the newest value for a reader on another thread, without a lock
// of its own (for a caller that guards it together with more state). Values move in
// and out by swapping, so buffers rotate between writer and reader and a steady
// stream allocates nothing.
template <class T> class NewestSlot {
public:
    // Puts `value` in; `value` gets what the slot held. True when that was a value
    // nobody took (it was dropped for the newer one), false when it is a spent buffer.
    bool Put(T& value)
    {
        using std::swap;
        swap(FSlot, value);
        const bool dropped = FFresh;
        FFresh = true;
        FDropped += dropped ? 1 : 0;
        return dropped;
    }
    // Takes the value put since the last take into `value` (whose old content goes
    // into the slot for reuse); false when there is none.
    bool Take(T& value)
    {
        if (!FFresh)
            return false;
        using std::swap;
        swap(FSlot, value);
        FFresh = false;
        return true;
    }
    // Forgets the value waiting, if any, without counting it as dropped.
    void Discard() { FFresh = false; }

    bool Full() const { return FFresh; }
    // Values replaced before anyone took them.
    uint64_t Dropped() const { return FDropped; }

private:
    T FSlot{};
    bool FFresh = false;
    uint64_t FDropped = 0;
};

// The newest value from a writer thread for a reader: a put replaces what waits, a
// take gets the newest and empties the mailbox. Closing it tells the reader that no
// more values come (the one waiting can still be taken).
template <class T> class NewestMailbox {
public:
    enum class Taken {
        Value,  // the newest value is now the caller's
        Empty,  // nothing new yet
        Closed, // nothing new, and nothing more will come
    };

    // See NewestSlot::put; wakes the waiting readers. A closed mailbox still takes it.
    bool Put(T& value)
    {
        bool dropped = false;
        {
            const std::lock_guard lock(FMutex);
            dropped = FSlot.Put(value);
        }
        FChanged.notify_all();
        return dropped;
    }
    // See NewestSlot::take; the last value put before closing is still taken.
    Taken Take(T& value)
    {
        const std::lock_guard lock(FMutex);
        if (FSlot.Take(value))
            return Taken::Value;
        return FClosed ? Taken::Closed : Taken::Empty;
    }
    void Close()
    {
        {
            const std::lock_guard lock(FMutex);
            FClosed = true;
        }
        FChanged.notify_all();
    }
    bool Closed() const
    {
        const std::lock_guard lock(FMutex);
        return FClosed;
    }
    uint64_t Dropped() const
    {
        const std::lock_guard lock(FMutex);
        return FSlot.Dropped();
    }

    // Waits until a value waits or the mailbox is closed; false on timeout.
    bool WaitFor(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(FMutex);
        return FChanged.wait_for(lock, timeout, [this] { return FSlot.Full() || FClosed; });
    }
    // Waits until a value waits, the mailbox is closed or `stop` is requested; false for the last.
    bool Wait(std::stop_token stop)
    {
        std::unique_lock lock(FMutex);
        return FChanged.wait(lock, stop, [this] { return FSlot.Full() || FClosed; });
    }

private:
    mutable std::mutex FMutex;
    std::condition_variable_any FChanged;
    NewestSlot<T> FSlot;
    bool FClosed = false;
};

} // namespace lensorva
