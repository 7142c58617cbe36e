// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace lensorva {

// Milliseconds elapsed on the 32-bit tick counter, also across its wrap-around
// (as long as it is read at least once per wrap, every 49.7 days).
class TTickStopwatch {
public:
    explicit TTickStopwatch(uint32_t start) : FLast(start) { }

    uint64_t Elapsed(uint32_t now)
    {
        FElapsed += static_cast<uint32_t>(now - FLast);
        FLast = now;
        return FElapsed;
    }

private:
    uint32_t FLast;
    uint64_t FElapsed = 0;
};

} // namespace lensorva
