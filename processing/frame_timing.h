#pragma once

#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>

namespace lensorva {

// The mean interval between shown frames, published every 101 intervals.
struct FrameTiming {
    static constexpr int32_t IntervalsPerMean = 101;

    uint64_t FrameTimeLast = 0; // tick count of the previous frame
    uint64_t FrameTimeSum = 0;
    int32_t FrameTimeCount = 0;

    // Capture started at `now`: the next interval is measured from here.
    void Restart(uint32_t now) { FrameTimeLast = now; }
    // A frame was shown at `now`; on the 101st interval returns the mean in
    // milliseconds and starts summing anew. Intervals are taken modulo 2^32, so
    // the wrap of the tick count costs nothing.
    std::optional<double> AddFrame(uint32_t now);
};

// The status text of a mean interval: "%3.1fmS".
QString MeanIntervalText(double milliseconds);

// The frames per second a mean interval gives: "%.1f fps"; empty for no interval.
QString MeasuredRateText(double milliseconds);

// `frame` scaled by `zoom`, each side rounded to the nearest integer, halves to even.
QSize ZoomedSize(int width, int height, double zoom);

} // namespace lensorva
