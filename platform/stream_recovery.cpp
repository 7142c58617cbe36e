// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/stream_recovery.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace lensorva {

std::chrono::milliseconds StallRule::Limit(std::optional<double> framesPerSecond, bool first) const
{
    // At 30 fps with 10 intervals, 333.3 ms rounds up to 334, and the 2000 ms shortest wins. At 2
    // fps the limit is 5000 ms.
    std::chrono::milliseconds limit = shortest;
    if (framesPerSecond && std::isfinite(*framesPerSecond) && *framesPerSecond > 0) {
        // Capped at a day: a rate of 1e-9 frames a second must not overflow the clock.
        const double intervalsMs = std::min(intervals * 1000.0 / *framesPerSecond, 86400000.0);
        limit = std::max(limit, std::chrono::milliseconds(static_cast<long long>(std::ceil(intervalsMs))));
    }
    // The first frame after a start waits at least firstFrame, 5 s by default.
    return first ? std::max(limit, firstFrame) : limit;
}

std::chrono::milliseconds StallRule::Pause(int attempt) const
{
    // The shift is clamped, so attempt 0 or less pays firstPause and attempt 3 pays 4 s. The
    // doubling stops at 2^20.
    return firstPause * (1LL << std::clamp(attempt - 1, 0, 20));
}

std::string NoFrameCause(std::chrono::milliseconds limit)
{
    char text[48];
    // With %.3g, 2000 ms prints as "2" and 350 ms as "0.35".
    std::snprintf(text, sizeof text, "no frame for %.3g s", static_cast<double>(limit.count()) / 1000.0);
    return text;
}

std::optional<std::chrono::milliseconds> StreamRecovery::Trouble(const std::string& cause)
{
    // With 3 restarts, the fourth Trouble returns nullopt and FAttempts stays at 3.
    if (FAttempts >= FRule.restarts)
        return std::nullopt;
    ++FAttempts;
    {
        const std::lock_guard lock(FMutex);
        FNotices.push_back({StreamNotice::Kind::Restarting, cause, FAttempts, FRule.restarts});
    }
    return FRule.Pause(FAttempts);
}

std::string StreamRecovery::GiveUpReason(const std::string& cause) const
{
    return cause + "; " + std::to_string(FRule.restarts) + (FRule.restarts == 1 ? " restart" : " restarts") +
           " did not help";
}

void StreamRecovery::FrameArrived()
{
    // A notice comes only after restarts, and the reset gives a later stall every restart again.
    if (FAttempts == 0)
        return;
    {
        const std::lock_guard lock(FMutex);
        FNotices.push_back({StreamNotice::Kind::RunsAgain, {}, FAttempts, FRule.restarts});
    }
    FAttempts = 0;
}

std::vector<StreamNotice> StreamRecovery::TakeNotices()
{
    const std::lock_guard lock(FMutex);
    // The notices are taken under the lock and the list is left empty.
    return std::exchange(FNotices, {});
}

} // namespace lensorva
