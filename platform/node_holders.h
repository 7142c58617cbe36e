// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace lensorva {

// A process that has a file open, as /proc shows it.
struct NodeHolder {
    int pid = 0;
    std::string command; // its /proc/<pid>/comm, without the line break
};

// The processes other than this one that hold `path` open, by the links in
// `procRoot`/<pid>/fd; processes of other users, whose descriptors cannot be read,
// are not found. Ordered by pid.
std::vector<NodeHolder> ProcessesHolding(const std::string& path, const std::string& procRoot = "/proc");

} // namespace lensorva
