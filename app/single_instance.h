// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/file_lock.h"

#include <memory>
#include <string>

namespace lensorva {

// Where a start of the program looks for one already running, and how long it waits.
struct InstanceSearch {
    std::string socketPath; // the remote control's socket; the lock file is beside it
    int answerTimeoutMs = 3000;
    // A running instance may still be starting (locked, its socket not yet up).
    int startingWaitMs = 15000;
    int retryPauseMs = 100;
};

struct InstanceStart {
    enum class Outcome {
        First,    // none runs: open the window (the lock, when it could be made, is held)
        Raised,   // the running instance raised its window: this start ends
        Busy,     // one holds the lock and its socket, but serves a long request: this start ends
        NoAnswer, // one holds the lock but its socket never came up: open a window anyway
    };
    Outcome outcome = Outcome::First;
    // Held for as long as this process runs as the first instance.
    std::unique_ptr<FileLock> lock;
};

// Either takes the single-instance lock or asks the instance holding it to raise its
// window. Two starts at once: one gets the lock, the other waits for its socket. An
// instance that takes the request but does not answer within `answerTimeoutMs` is busy
// with another request (a focus sweep can last an hour): its window runs, so no second
// one is opened.
InstanceStart JoinRunningInstance(const InstanceSearch& search);

// The lock file of the instance serving `socketPath`.
std::string InstanceLockPath(const std::string& socketPath);

} // namespace lensorva
