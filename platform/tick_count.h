#pragma once

#include <cstdint>

namespace lensorva {

// Milliseconds of the monotonic clock, truncated to 32 bits: wraps after about 49.7 days.
uint32_t GetTickCount();

} // namespace lensorva
