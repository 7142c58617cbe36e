#include "processing/frame_timing.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

namespace lensorva {

std::optional<double> FrameTiming::AddFrame(uint32_t now)
{
    const uint32_t delta = now - static_cast<uint32_t>(FrameTimeLast);
    FrameTimeLast = now;
    FrameTimeSum += delta;
    ++FrameTimeCount;
    if (FrameTimeCount < IntervalsPerMean)
        return std::nullopt;
    const double mean = static_cast<double>(FrameTimeSum) / FrameTimeCount;
    FrameTimeSum = 0;
    FrameTimeCount = 0;
    return mean;
}

QString MeanIntervalText(double milliseconds)
{
    return QString::asprintf("%3.1fmS", milliseconds);
}

QString MeasuredRateText(double milliseconds)
{
    if (!(milliseconds > 0))
        return {};
    return QString::asprintf("%.1f fps", 1000.0 / milliseconds);
}

namespace {

int roundHalfToEven(double value)
{
    // nearbyint rounds by the current mode; make sure it is round-to-nearest-even.
    const int previous = std::fegetround();
    if (previous != FE_TONEAREST)
        std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    if (previous != FE_TONEAREST)
        std::fesetround(previous);
    // A widget cannot be larger than this; it also keeps the conversion defined.
    constexpr double kLargest = 16777215.0;
    if (!(rounded >= 0.0))
        return 0;
    return static_cast<int>(std::min(rounded, kLargest));
}

} // namespace

QSize ZoomedSize(int width, int height, double zoom)
{
    return {roundHalfToEven(width * zoom), roundHalfToEven(height * zoom)};
}

} // namespace lensorva
