// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace lensorva {

// Milliseconds of a monotonic clock, truncated to 32 bits: wraps to 0 after about 49.7 days.
uint32_t GetTickCount();

} // namespace lensorva
