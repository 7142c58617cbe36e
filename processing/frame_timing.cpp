// SPDX-License-Identifier: GPL-3.0-or-later
#include "processing/frame_timing.h"

#include <algorithm>
#include <cfenv>
#include <chrono>
#include <cmath>

namespace lensorva {

std::optional<double> FrameTiming::AddFrame(CaptureClock::time_point captured, std::optional<uint64_t> sequence)
{
    // A frame extends the running measure only if one is open (the count is not -1 from Restart),
    // its capture time is not earlier than the previous frame's, it has a sequence exactly when
    // the previous frame had one, and that sequence is strictly larger. Any other frame becomes
    // the start of a new measure.
    const bool afterLast = FrameTimeCount >= 0 && captured >= FrameTimeLast &&
                           sequence.has_value() == FRameSequenceLast.has_value() &&
                           (!sequence || *sequence > *FRameSequenceLast);
    FrameTimeLast = captured;
    FRameSequenceLast = sequence;
    if (!afterLast) {
        FRameTimeFirst = captured;
        FRameSequenceFirst = sequence;
        FrameTimeCount = 0;
        return std::nullopt;
    }
    // The first accepted frame sets the count to 0, so the mean comes on the 101st frame after it,
    // when the count reaches 101.
    if (++FrameTimeCount < IntervalsPerMean)
        return std::nullopt;
    // With sequences, the divisor counts the camera's frames. For example, first 1000 and now 1303
    // gives 303 frames, even though only 101 were shown.
    const double frames = sequence ? static_cast<double>(*sequence - *FRameSequenceFirst) : FrameTimeCount;
    const double mean = std::chrono::duration<double, std::milli>(captured - FRameTimeFirst).count() / frames;
    // The frame that publishes a mean also starts the next measure, so no interval falls between
    // two means.
    FRameTimeFirst = captured;
    FRameSequenceFirst = sequence;
    FrameTimeCount = 0;
    return mean;
}

QString MeanIntervalText(double milliseconds)
{
    return QString::asprintf("%3.1fmS", milliseconds);
}

QString MeasuredRateText(double milliseconds)
{
    // The negated test also rejects NaN, along with zero and negative intervals.
    if (!(milliseconds > 0))
        return {};
    return QString::asprintf("%.1f fps", 1000.0 / milliseconds);
}

namespace {

int RoundHalfToEven(double value)
{
    // nearbyint rounds by the current mode; make sure it is round-to-nearest-even.
    const int previous = std::fegetround();
    // The mode is switched only when it differs, and the caller's mode is restored straight after
    // the rounding.
    if (previous != FE_TONEAREST)
        std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    if (previous != FE_TONEAREST)
        std::fesetround(previous);
    // A widget cannot be larger than this; it also keeps the conversion defined.
    constexpr double kLargest = 16777215.0;
    // The negated test sends NaN and negative values to 0. Examples: 2.5 rounds to 2, and 3.5 to
    // 4.
    if (!(rounded >= 0.0))
        return 0;
    return static_cast<int>(std::min(rounded, kLargest));
}

} // namespace

QSize ZoomedSize(int width, int height, double zoom)
{
    // Example: a width of 641 at zoom 0.5 gives 320.5, which rounds to 320.
    return {RoundHalfToEven(width * zoom), RoundHalfToEven(height * zoom)};
}

} // namespace lensorva
