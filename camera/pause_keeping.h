#pragma once

namespace lensorva {

// Control writes made by the program itself (loading, resetting, restoring) are not
// the operator's and are not kept while one of these lives.
class PauseKeeping {
public:
    explicit PauseKeeping(int& depth) : depth_(depth) { ++depth_; }
    ~PauseKeeping() { --depth_; }
    PauseKeeping(const PauseKeeping&) = delete;
    PauseKeeping& operator=(const PauseKeeping&) = delete;

private:
    int& depth_;
};

} // namespace lensorva
