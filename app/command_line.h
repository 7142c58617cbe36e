// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace lensorva {

struct CommandLine {
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::Run;
    bool simulate = false;
    // Open a window even when one already runs (without the remote control).
    bool newInstance = false;
    // Run without a window as the background keeper of kept control values.
    bool keeper = false;
    std::string error;
};

// Reads the program's own options; Qt's options (-platform, ...) pass through.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

std::string UsageText(const std::string& program);

} // namespace lensorva
