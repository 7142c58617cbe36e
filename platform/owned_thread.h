#pragma once

#include <functional>
#include <optional>
#include <stop_token>
#include <system_error>
#include <thread>

namespace lensorva {

// A thread that belongs to one object: it runs a function that receives a stop
// token, and it is asked to stop and joined when the owner stops it or goes.
// A thread blocked where a stop token cannot reach (poll, a source's own clock)
// is reached through the wake-up hook, which runs on the thread asking it to stop.
class OwnedThread {
public:
    using Body = std::function<void(std::stop_token)>;
    using WakeUp = std::function<void()>;

    OwnedThread() = default;
    ~OwnedThread() { stop(); }
    OwnedThread(const OwnedThread&) = delete;
    OwnedThread& operator=(const OwnedThread&) = delete;

    // Starts `body` unless a thread was started already; false when none could be
    // created (or one runs). `wakeUp`, when set, is called once as stop is requested.
    bool start(Body body, WakeUp wakeUp = {})
    {
        if (thread_.joinable())
            return false;
        try {
            thread_ = std::jthread(std::move(body));
        } catch (const std::system_error&) {
            return false;
        }
        if (wakeUp)
            wakeUp_.emplace(thread_.get_stop_token(), std::move(wakeUp));
        return true;
    }

    // Asks the thread to stop (and wakes it) without waiting for it.
    void requestStop() { thread_.request_stop(); }

    // Asks the thread to stop and waits for it. From the thread itself it only asks.
    void stop()
    {
        if (!thread_.joinable())
            return;
        thread_.request_stop();
        if (thread_.get_id() == std::this_thread::get_id())
            return;
        thread_.join();
        wakeUp_.reset();
    }

    bool running() const { return thread_.joinable(); }
    // Requests stop through this source reach the thread (and its wake-up hook) too.
    std::stop_source stopSource() { return thread_.get_stop_source(); }

private:
    std::jthread thread_;
    // Declared after the thread: a hook still registered goes before the thread object.
    std::optional<std::stop_callback<WakeUp>> wakeUp_;
};

} // namespace lensorva
