// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace lensorva::bench {

// Counts heap allocations (malloc and its relatives, which operator new, OpenCV
// and Qt all end in) made by the calling thread while a scope is open.
class AllocationScope {
public:
    AllocationScope();
    ~AllocationScope();
    AllocationScope(const AllocationScope&) = delete;
    AllocationScope& operator=(const AllocationScope&) = delete;

    uint64_t count() const;

private:
    uint64_t start_;
};

} // namespace lensorva::bench
