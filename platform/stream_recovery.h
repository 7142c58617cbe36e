// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/capture_stream.h"

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace lensorva {

// When a running capture stream counts as stalled, and how often and after which
// pauses it is restarted before it gives up.
struct StallRule {
    // A stall: no frame for `shortest`, or for `intervals` frame intervals when longer.
    std::chrono::milliseconds shortest{2000};
    int intervals = 10;
    // The first frame after a (re)start may take this long: cameras settle first.
    std::chrono::milliseconds firstFrame{5000};
    int restarts = 3;
    // Before the first restart; each further pause is twice the one before.
    std::chrono::milliseconds firstPause{1000};

    // How long without a frame is a stall at `framesPerSecond` (nullopt or not
    // positive: the rate is not known).
    std::chrono::milliseconds Limit(std::optional<double> framesPerSecond, bool firstFrame) const;
    // The pause before restart `attempt` (from 1).
    std::chrono::milliseconds Pause(int attempt) const;
};

// "no frame for 2 s", "no frame for 0.35 s".
std::string NoFrameCause(std::chrono::milliseconds limit);

// The restarts of one stream: counts the attempts and keeps the notices for the
// window. Its owner (the stream's thread) reports trouble and frames; notices are
// taken from any thread.
class StreamRecovery {
public:
    explicit StreamRecovery(StallRule rule = {}) : FRule(rule) { }

    const StallRule& Rule() const { return FRule; }
    // `cause` stopped the frames: the pause before the next restart, with a notice;
    // nullopt when the restarts are spent and the stream ends with GiveUpReason().
    std::optional<std::chrono::milliseconds> Trouble(const std::string& cause);
    // The reason the stream ends with once Trouble said no more.
    std::string GiveUpReason(const std::string& cause) const;
    // A frame came: after restarts the stream runs again (a notice), and a later
    // stall has every restart again.
    void FrameArrived();
    std::vector<StreamNotice> TakeNotices();

private:
    StallRule FRule;
    int FAttempts = 0; // the owner's thread only
    std::mutex FMutex;
    std::vector<StreamNotice> FNotices;
};

} // namespace lensorva
