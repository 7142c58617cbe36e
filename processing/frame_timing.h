// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/frame_stamp.h"

#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>

namespace lensorva {

// The mean interval between the camera's frames, measured by the capture times of
// the frames shown and published every 101 intervals. Frames the camera sent between
// two shown ones count by their sequence numbers, so the mean is the camera's pace
// even when the view shows only some of its frames.
class FrameTiming {
public:
    static constexpr int32_t IntervalsPerMean = 101;

    // Capture (re)started: measuring begins at the next frame.
    void Restart() { FrameTimeCount = -1; }
    // A frame captured at `captured` (the `sequence`-th of its stream, when known) was
    // shown; on the 101st interval returns the mean in milliseconds and starts anew.
    // A frame from before the last one (a stream started again) begins a new measure.
    std::optional<double> AddFrame(CaptureClock::time_point captured, std::optional<uint64_t> sequence);

private:
    CaptureClock::time_point FRameTimeFirst{}; // where the current measure began
    std::optional<uint64_t> FRameSequenceFirst;
    CaptureClock::time_point FrameTimeLast{}; // the previous frame
    std::optional<uint64_t> FRameSequenceLast;
    int32_t FrameTimeCount = -1; // intervals so far; -1: no frame yet
};

// The status text of a mean interval: "%3.1fmS".
QString MeanIntervalText(double milliseconds);

// The frames per second a mean interval gives: "%.1f fps"; empty for no interval.
QString MeasuredRateText(double milliseconds);

// `frame` scaled by `zoom`, each side rounded to the nearest integer, halves to even.
QSize ZoomedSize(int width, int height, double zoom);

} // namespace lensorva
