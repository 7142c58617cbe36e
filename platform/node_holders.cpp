// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/node_holders.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <unistd.h>

namespace lensorva {

namespace {

// Reads the target of each descriptor link in one process's fd folder and compares it with `path`
// as text, with no resolving on either side, so `path` must be written the way the links show it.
bool HoldsPath(const std::filesystem::path& fdFolder, const std::string& path)
{
    std::error_code error;
    // A folder that cannot be listed, such as another user's process or one that has just ended,
    // sets `error`. The loop is then never entered and the answer is false, with no exception.
    for (std::filesystem::directory_iterator it(fdFolder, error), end; !error && it != end; it.increment(error)) {
        std::error_code readError;
        const std::filesystem::path target = std::filesystem::read_symlink(it->path(), readError);
        // A link that disappeared or cannot be read is skipped rather than ending the search.
        if (!readError && target == path)
            return true;
    }
    return false;
}

} // namespace

std::vector<NodeHolder> ProcessesHolding(const std::string& path, const std::string& procRoot)
{
    std::vector<NodeHolder> holders;
    const std::string self = std::to_string(getpid());
    std::error_code error;
    // The error-code overloads keep a process that ends mid-walk from throwing. An unreadable
    // `procRoot` gives an empty list.
    for (std::filesystem::directory_iterator it(procRoot, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // Only names made wholly of digits are processes. This process is left out, so its own
        // open descriptors never count.
        if (name.empty() || name == self ||
            !std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
            continue;
        if (!HoldsPath(it->path() / "fd", path))
            continue;
        NodeHolder holder;
        try {
            holder.pid = std::stoi(name);
        } catch (const std::exception&) {
            continue; // a number too long for a pid is no process
        }
        // If comm cannot be read because the process has gone, `command` stays empty and the
        // holder is still listed.
        std::ifstream comm(it->path() / "comm");
        std::getline(comm, holder.command);
        holders.push_back(std::move(holder));
    }
    // Directory order is unspecified, so the list is sorted here.
    std::sort(holders.begin(), holders.end(), [](const NodeHolder& a, const NodeHolder& b) { return a.pid < b.pid; });
    return holders;
}

} // namespace lensorva
