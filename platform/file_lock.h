// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/unique_fd.h"

#include <QString>

namespace lensorva {

// An exclusive advisory lock (flock) on a file that writers replace by renaming a new
// file over it: the lock is held on the file the path names while it is held, never on
// one that a rename has already put aside. A missing file is created empty (mode 0600)
// to have something to lock. Released when the object goes.
class FileLock {
public:
    // Waits at most `timeoutMs` for another holder; IsHeld() tells whether it came.
    FileLock(const QString& path, int timeoutMs);
    bool IsHeld() const { return static_cast<bool>(FFd); }

private:
    platform::UniqueFd FFd;
};

} // namespace lensorva
