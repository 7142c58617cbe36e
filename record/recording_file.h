// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/unique_fd.h"

#include <chrono>
#include <optional>
#include <string>

namespace lensorva {

// A file created for a recording, and the name it got.
struct NewRecordingFile {
    platform::UniqueFd file;
    std::string path;
};

// Creates `wanted`, or when that exists "<stem>-2<ext>", "<stem>-3<ext>", ...: an
// existing file is never opened, let alone overwritten. nullopt with the system's
// reason in `error` when none can be created (the folder is missing, not writable...).
std::optional<NewRecordingFile> CreateRecordingFile(const std::string& wanted, std::string& error);

// "<folder>/Lensorva-YYYYMMDD-HHMMSS.mkv" for a recording starting at `when` (local time).
std::string DefaultRecordingPath(const std::string& folder, std::chrono::system_clock::time_point when);

} // namespace lensorva
