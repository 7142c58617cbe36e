#include "platform/owned_thread_group.h"

namespace lensorva {

std::optional<std::stop_source> OwnedThreadGroup::start(OwnedThread::Body body)
{
    forgetFinished();
    Member& member = members_.emplace_back();
    const bool started = member.thread.start([body = std::move(body), done = member.done](std::stop_token stop) {
        body(stop);
        done->store(true);
    });
    if (!started) {
        members_.pop_back();
        return std::nullopt;
    }
    return member.thread.stopSource();
}

void OwnedThreadGroup::stopAll()
{
    for (Member& member : members_)
        member.thread.requestStop();
    members_.clear();
}

int OwnedThreadGroup::running() const
{
    int count = 0;
    for (const Member& member : members_)
        count += member.done->load() ? 0 : 1;
    return count;
}

void OwnedThreadGroup::forgetFinished()
{
    members_.remove_if([](const Member& member) { return member.done->load(); });
}

} // namespace lensorva
