// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/single_instance.h"

#include "platform/local_exchange.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include <sys/stat.h>

namespace lensorva {

namespace {

using Clock = std::chrono::steady_clock;

enum class RaiseAnswer { Raised, Busy, None };

RaiseAnswer AskToRaise(const InstanceSearch& search)
{
    int error = 0;
    const auto response =
        platform::ExchangeWithOwnServer(search.socketPath, R"({"command":"RAISE"})", search.answerTimeoutMs, error);
    if (response)
        return response->find("\"OK: Window raised\"") != std::string::npos ? RaiseAnswer::Raised : RaiseAnswer::None;
    // Taken into the server's queue (or the queue was full) but not answered in time: a
    // live server serving one client after another is in the middle of a long request.
    return error == ETIMEDOUT ? RaiseAnswer::Busy : RaiseAnswer::None;
}

bool IsRegularFile(const std::string& path)
{
    struct stat info { };
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

std::string InstanceLockPath(const std::string& socketPath)
{
    return socketPath + ".lock";
}

InstanceStart JoinRunningInstance(const InstanceSearch& search)
{
    InstanceStart start;
    const std::string lockPath = InstanceLockPath(search.socketPath);
    const auto deadline = Clock::now() + std::chrono::milliseconds(search.startingWaitMs);
    for (;;) {
        auto lock = std::make_unique<FileLock>(QString::fromStdString(lockPath), 0);
        if (lock->IsHeld()) {
            start.lock = std::move(lock);
            return start;
        }
        lock.reset();
        switch (AskToRaise(search)) {
        case RaiseAnswer::Raised:
            start.outcome = InstanceStart::Outcome::Raised;
            return start;
        case RaiseAnswer::Busy:
            start.outcome = InstanceStart::Outcome::Busy;
            return start;
        case RaiseAnswer::None:
            break;
        }
        // No lock file could be made (no such folder, not ours): nobody to wait for.
        if (!IsRegularFile(lockPath))
            return start;
        if (Clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(search.retryPauseMs));
    }
    start.outcome = InstanceStart::Outcome::NoAnswer;
    return start;
}

} // namespace lensorva
