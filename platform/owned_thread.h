// SPDX-License-Identifier: GPL-3.0-or-later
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
    ~OwnedThread() { Stop(); }
    OwnedThread(const OwnedThread&) = delete;
    OwnedThread& operator=(const OwnedThread&) = delete;

    // Starts `body` unless a thread was started already; false when none could be
    // created (or one runs). `wakeUp`, when set, is called once as stop is requested.
    bool Start(Body body, WakeUp wakeUp = {})
    {
        if (FThread.joinable())
            return false;
        try {
            FThread = std::jthread(std::move(body));
        } catch (const std::system_error&) {
            return false;
        }
        if (wakeUp)
            FWakeUp.emplace(FThread.get_stop_token(), std::move(wakeUp));
        return true;
    }

    // Asks the thread to stop (and wakes it) without waiting for it.
    void RequestStop() { FThread.request_stop(); }

    // Asks the thread to stop and waits for it. From the thread itself it only asks.
    void Stop()
    {
        if (!FThread.joinable())
            return;
        FThread.request_stop();
        if (FThread.get_id() == std::this_thread::get_id())
            return;
        FThread.join();
        FWakeUp.reset();
    }

    bool Running() const { return FThread.joinable(); }
    // Requests stop through this source reach the thread (and its wake-up hook) too.
    std::stop_source StopSource() { return FThread.get_stop_source(); }

private:
    std::jthread FThread;
    // Declared after the thread: a hook still registered goes before the thread object.
    std::optional<std::stop_callback<WakeUp>> FWakeUp;
};

} // namespace lensorva
