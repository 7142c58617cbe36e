// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/owned_thread.h"

#include <atomic>
#include <list>
#include <memory>
#include <optional>

namespace lensorva {

// Owned threads started one at a time for short jobs (one per event): finished ones
// are forgotten as new ones start, and destroying the group asks every thread still
// running to stop and waits for them all.
class OwnedThreadGroup {
public:
    OwnedThreadGroup() = default;
    ~OwnedThreadGroup() { StopAll(); }
    OwnedThreadGroup(const OwnedThreadGroup&) = delete;
    OwnedThreadGroup& operator=(const OwnedThreadGroup&) = delete;

    // Runs `body` on a thread of its own; the source asks it to stop. nullopt when
    // no thread could be created. `body` must not let an exception out.
    std::optional<std::stop_source> Start(OwnedThread::Body body);
    // Asks every thread to stop first, so they end side by side, then waits for them.
    void StopAll();
    // Threads whose body has not returned yet.
    int Running() const;

private:
    struct Member {
        std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
        OwnedThread thread;
    };
    void ForgetFinished();

    std::list<Member> FMembers;
};

} // namespace lensorva
