// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/termination_signals.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/signalfd.h>
#include <unistd.h>
#include <utility>

namespace lensorva {

namespace {

// The three signals are listed in one place so that Block and Install cover the same set; a
// signalfd only receives signals that stay blocked, so the two sets must match.
sigset_t TerminationSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

} // namespace

bool TerminationSignals::Block()
{
    const sigset_t set = TerminationSet();
    // Only the calling thread's mask changes; threads started later inherit it, which is why Block
    // must run before any thread starts.
    return pthread_sigmask(SIG_BLOCK, &set, nullptr) == 0;
}

std::unique_ptr<TerminationSignals> TerminationSignals::Install()
{
    const sigset_t set = TerminationSet();
    // Non-blocking, so ReadSignal's loop ends on a failed read instead of waiting; close-on-exec
    // keeps child processes from inheriting the descriptor.
    platform::UniqueFd fd(signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK));
    if (!fd) {
        // Without a reader, blocked termination signals would stay pending forever, so they get
        // their default action back.
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        return nullptr;
    }
    return std::unique_ptr<TerminationSignals>(new TerminationSignals(std::move(fd)));
}

TerminationSignals::TerminationSignals(platform::UniqueFd fd)
    : FFd(std::move(fd)), FNotifier(new QSocketNotifier(FFd.get(), QSocketNotifier::Read, this))
{
    connect(FNotifier, &QSocketNotifier::activated, this, &TerminationSignals::ReadSignal);
}

TerminationSignals::~TerminationSignals()
{
    // The notifier lets go of the descriptor before it is closed.
    FNotifier->setEnabled(false);
}

void TerminationSignals::ReadSignal()
{
    signalfd_siginfo info;
    // One notifier wakeup may cover several queued signals: each full record becomes one
    // Requested, and a short or failed read ends the loop.
    while (::read(FFd.get(), &info, sizeof info) == static_cast<ssize_t>(sizeof info))
        emit Requested(static_cast<int>(info.ssi_signo));
}

} // namespace lensorva
