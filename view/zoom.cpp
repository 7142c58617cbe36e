#include "view/zoom.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lensorva {

double ZoomAfterNotches(double zoom, int notches, bool buttonHeld)
{
    if (notches == 0)
        return zoom;
    // Fifty steps cross the whole range from either bound; more change nothing.
    const int steps = std::min(notches > 0 ? notches : -notches, 50);
    for (int i = 0; i < steps; ++i) {
        zoom = notches > 0 ? zoom * kZoomStep : zoom / kZoomStep;
        if (zoom < kMinZoomFactor)
            zoom = kMinZoomFactor;
        if (zoom > kMaxZoomFactor)
            zoom = kMaxZoomFactor;
    }
    return buttonHeld ? 1.0 : zoom;
}

bool InClientArea(QPoint point, QSize size)
{
    return point.x() >= 0 && point.y() >= 0 && point.x() <= size.width() && point.y() <= size.height();
}

int ScrollAfterZoom(int newExtent, double fraction, int mouse)
{
    // nearbyint rounds halves to even in the default rounding mode.
    const double value = std::nearbyint(newExtent * fraction - mouse);
    if (std::isnan(value))
        return 0;
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    if (!(value >= lowest))
        return value > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    return value > highest ? std::numeric_limits<int>::max() : static_cast<int>(value);
}

double PositionFraction(int position, int extent)
{
    return extent != 0 ? static_cast<double>(position) / extent : 0.0;
}

int TWheelNotches::Add(int delta)
{
    if (delta == 0)
        return 0;
    if ((delta > 0) != (FPending > 0) && FPending != 0)
        FPending = 0;
    // Deltas are small; guard the sum anyway against a synthetic flood.
    const long long sum = static_cast<long long>(FPending) + delta;
    const long long notches = sum / kWheelNotch;
    FPending = static_cast<int>(sum - notches * kWheelNotch);
    return static_cast<int>(notches);
}

} // namespace lensorva
