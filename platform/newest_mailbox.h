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
template <class T>
class NewestSlot {
public:
    // Puts `value` in; `value` gets what the slot held. True when that was a value
    // nobody took (it was dropped for the newer one), false when it is a spent buffer.
    bool put(T& value)
    {
        using std::swap;
        swap(slot_, value);
        const bool dropped = fresh_;
        fresh_ = true;
        dropped_ += dropped ? 1 : 0;
        return dropped;
    }
    // Takes the value put since the last take into `value` (whose old content goes
    // into the slot for reuse); false when there is none.
    bool take(T& value)
    {
        if (!fresh_)
            return false;
        using std::swap;
        swap(slot_, value);
        fresh_ = false;
        return true;
    }
    // Forgets the value waiting, if any, without counting it as dropped.
    void discard() { fresh_ = false; }

    bool full() const { return fresh_; }
    // Values replaced before anyone took them.
    uint64_t dropped() const { return dropped_; }

private:
    T slot_{};
    bool fresh_ = false;
    uint64_t dropped_ = 0;
};

// The newest value from a writer thread for a reader: a put replaces what waits, a
// take gets the newest and empties the mailbox. Closing it tells the reader that no
// more values come (the one waiting can still be taken).
template <class T>
class NewestMailbox {
public:
    enum class Taken {
        Value,  // the newest value is now the caller's
        Empty,  // nothing new yet
        Closed, // nothing new, and nothing more will come
    };

    // See NewestSlot::put; wakes the waiting readers. A closed mailbox still takes it.
    bool put(T& value)
    {
        bool dropped = false;
        {
            const std::lock_guard lock(mutex_);
            dropped = slot_.put(value);
        }
        changed_.notify_all();
        return dropped;
    }
    // See NewestSlot::take; the last value put before closing is still taken.
    Taken take(T& value)
    {
        const std::lock_guard lock(mutex_);
        if (slot_.take(value))
            return Taken::Value;
        return closed_ ? Taken::Closed : Taken::Empty;
    }
    void close()
    {
        {
            const std::lock_guard lock(mutex_);
            closed_ = true;
        }
        changed_.notify_all();
    }
    bool closed() const
    {
        const std::lock_guard lock(mutex_);
        return closed_;
    }
    uint64_t dropped() const
    {
        const std::lock_guard lock(mutex_);
        return slot_.dropped();
    }

    // Waits until a value waits or the mailbox is closed; false on timeout.
    bool waitFor(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [this] { return slot_.full() || closed_; });
    }
    // Waits until a value waits, the mailbox is closed or `stop` is requested; false for the last.
    bool wait(std::stop_token stop)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait(lock, stop, [this] { return slot_.full() || closed_; });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    NewestSlot<T> slot_;
    bool closed_ = false;
};

} // namespace lensorva
