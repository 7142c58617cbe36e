// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace lensorva {

// The clock of capture times: on Linux the kernel's monotonic clock (CLOCK_MONOTONIC),
// the clock V4L2 drivers stamp their buffers with.
using CaptureClock = std::chrono::steady_clock;

// When a frame was captured and which of the camera's frames it is, as far as its
// stream can tell.
struct FrameStamp {
    // The driver's buffer time of a real camera, the pacing time of a simulated one.
    std::optional<CaptureClock::time_point> captured;
    // The camera's own frame count since the stream (re)started: frames lost on the
    // way count too, so a gap says how many never arrived.
    std::optional<uint64_t> sequence;
};

} // namespace lensorva
