// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

namespace lensorva {

class ICameraBackend;

// `lensorva --keeper`: the background keeper, one per user (a lock in `socketFolder`,
// beside the remote control's socket); a second one ends at once, exit status 0. Needs no
// display. Logs one line per action on standard error. Runs until it is killed.
int RunKeeper(int argc, char* argv[], std::shared_ptr<ICameraBackend> backend, const std::string& socketFolder);

// The keeper's lock file in `socketFolder`.
std::string KeeperLockPath(const std::string& socketFolder);

} // namespace lensorva
