// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace lensorva {

// Control writes made by the program itself (loading, resetting, restoring) are not
// the operator's and are not kept while one of these lives.
class PauseKeeping {
public:
    explicit PauseKeeping(int& depth) : FDepth(depth) { ++FDepth; }
    ~PauseKeeping() { --FDepth; }
    PauseKeeping(const PauseKeeping&) = delete;
    PauseKeeping& operator=(const PauseKeeping&) = delete;

private:
    int& FDepth;
};

} // namespace lensorva
