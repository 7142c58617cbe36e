#pragma once

#include <cstdint>

namespace lensorva {

// Milliseconds elapsed on the 32-bit tick counter, also across its wrap-around
// (as long as it is read at least once per wrap, every 49.7 days).
class TTickStopwatch {
public:
    explicit TTickStopwatch(uint32_t start) : last_(start) {}

    uint64_t Elapsed(uint32_t now)
    {
        elapsed_ += static_cast<uint32_t>(now - last_);
        last_ = now;
        return elapsed_;
    }

private:
    uint32_t last_;
    uint64_t elapsed_ = 0;
};

} // namespace lensorva
