// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/owned_thread_group.h"

namespace lensorva {

std::optional<std::stop_source> OwnedThreadGroup::Start(OwnedThread::Body body)
{
    // Finished members are dropped first, so the list holds only threads that may still run plus
    // the new one.
    ForgetFinished();
    Member& member = FMembers.emplace_back();
    // The lambda keeps its own copy of the shared `done` pointer and sets the flag only after
    // `body` returns.
    const bool started = member.thread.Start([body = std::move(body), done = member.done](std::stop_token stop) {
        body(stop);
        done->store(true);
    });
    if (!started) {
        FMembers.pop_back();
        return std::nullopt;
    }
    return member.thread.StopSource();
}

void OwnedThreadGroup::StopAll()
{
    // Stop is asked of every thread before any is joined. `clear` then destroys each OwnedThread,
    // whose destructor waits for it.
    for (Member& member : FMembers)
        member.thread.RequestStop();
    FMembers.clear();
}

int OwnedThreadGroup::Running() const
{
    int count = 0;
    for (const Member& member : FMembers)
        count += member.done->load() ? 0 : 1;
    return count;
}

void OwnedThreadGroup::ForgetFinished()
{
    FMembers.remove_if([](const Member& member) { return member.done->load(); });
}

} // namespace lensorva
