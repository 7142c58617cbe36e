#include "about/about_unit.h"

namespace lensorva {

TAboutUnit::TAboutUnit() : FReceiver(std::make_unique<QObject>()) {}

TAboutUnit::~TAboutUnit()
{
    for (Check& check : FChecks)
        check.thread.request_stop();
    // Joined before the receiver goes, so no result is queued to a dead object;
    // results already queued die with it.
    FChecks.clear();
}

std::stop_source TAboutUnit::StartCheck(std::function<void(std::stop_token)> work)
{
    ForgetFinished();
    auto done = std::make_shared<std::atomic<bool>>(false);
    FChecks.push_back({done, std::jthread([work = std::move(work), done](std::stop_token stop) {
                           try {
                               work(stop);
                           } catch (...) {
                               // A check that fails this way simply shows no result.
                           }
                           done->store(true);
                       })});
    return FChecks.back().thread.get_stop_source();
}

int TAboutUnit::RunningChecks() const
{
    int running = 0;
    for (const Check& check : FChecks)
        running += check.done->load() ? 0 : 1;
    return running;
}

void TAboutUnit::ForgetFinished()
{
    FChecks.remove_if([](const Check& check) { return check.done->load(); });
}

} // namespace lensorva
