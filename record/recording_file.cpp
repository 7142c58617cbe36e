// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/recording_file.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace lensorva {

namespace {

// "-<n>" goes before the extension of the file's own name (a dot in a folder name is no extension).
std::string NumberedName(const std::string& path, int number)
{
    // Worked example: "/videos/a.mkv" with 2 gives slash 7 and dot 9, so cut is 9 and the result
    // is "/videos/a-2.mkv"; "/my.dir/clip" has its dot before the slash, so it becomes
    // "/my.dir/clip-2".
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot right after the slash or at position 0 starts a hidden name rather than an extension:
    // "/v/.cfg" becomes "/v/.cfg-2".
    const bool hasExtension = dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash + 1);
    const size_t cut = hasExtension ? dot : path.size();
    return path.substr(0, cut) + "-" + std::to_string(number) + path.substr(cut);
}

} // namespace

std::optional<NewRecordingFile> CreateRecordingFile(const std::string& wanted, std::string& error)
{
    constexpr int kMostTries = 10000;
    for (int number = 1; number <= kMostTries; ++number) {
        const std::string path = number == 1 ? wanted : NumberedName(wanted, number);
        // O_EXCL makes the check for an existing file and its creation one step, so a file that
        // appears between tries is never opened.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0)
            return NewRecordingFile{platform::UniqueFd(fd), path};
        // Any error other than "exists" ends the search at once with that reason.
        if (errno != EEXIST) {
            error = std::strerror(errno);
            return std::nullopt;
        }
    }
    // All 10000 names are taken, so the reason reported is the one for an existing file.
    error = std::strerror(EEXIST);
    return std::nullopt;
}

std::string DefaultRecordingPath(const std::string& folder, std::chrono::system_clock::time_point when)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    char name[64] = {};
    std::strftime(name, sizeof name, "Lensorva-%Y%m%d-%H%M%S.mkv", &local);
    // An empty folder gives the bare name, relative to the working directory; a trailing slash is
    // not doubled.
    return folder.empty() || folder.ends_with('/') ? folder + name : folder + "/" + name;
}

} // namespace lensorva
