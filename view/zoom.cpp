// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/zoom.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace lensorva {

// Computes the view's zoom arithmetic as free functions: wheel notches to a clamped factor, the
// zoom keys' fixed ladder, a fit-to-view factor, the status-bar percentage, and the scroll
// position that keeps the picture point under the mouse. A caller takes PositionFraction of the
// mouse before zooming and gives it, with the new extent, to ScrollAfterZoom afterwards.
// TWheelNotches holds the only state: a signed remainder below one notch, kept between calls to
// Add.
double ZoomAfterNotches(double zoom, int notches, bool buttonHeld)
{
    if (notches == 0)
        return zoom;
    // Fifty steps cross the whole range from either bound; more change nothing.
    const int steps = std::min(notches > 0 ? notches : -notches, 50);
    for (int i = 0; i < steps; ++i) {
        // Clamped at every step: from 9.5 one notch in gives 10, and a later notch out gives 10 /
        // 1.1.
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
    // Infinities and values beyond an int's range saturate to its bounds.
    if (!(value >= lowest))
        return value > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    return value > highest ? std::numeric_limits<int>::max() : static_cast<int>(value);
}

double PositionFraction(int position, int extent)
{
    return extent != 0 ? static_cast<double>(position) / extent : 0.0;
}

double ZoomKeyStep(double zoom, int direction)
{
    static constexpr double kLadder[] = {
        kMinZoomFactor, 1.0 / 8, 1.0 / 6, 1.0 / 4, 1.0 / 3, 1.0 / 2, 2.0 / 3, 1.0, 1.5, 2.0, 3.0, 4.0, 6.0, 8.0,
        kMaxZoomFactor};
    // A factor within rounding of a step counts as on it.
    constexpr double kSame = 1e-9;
    if (direction > 0) {
        // Going in from 0.7 gives 1; going out gives 2/3. A zoom at 2/3 (within kSame) moves on to
        // 1.
        for (const double step : kLadder)
            if (step > zoom * (1 + kSame))
                return step;
        return kMaxZoomFactor;
    }
    if (direction < 0) {
        for (auto it = std::rbegin(kLadder); it != std::rend(kLadder); ++it)
            if (*it < zoom * (1 - kSame))
                return *it;
        return kMinZoomFactor;
    }
    return zoom;
}

double FitZoom(QSize frame, QSize view)
{
    if (frame.isEmpty() || view.isEmpty())
        return 0.0;
    const double zoom = std::min(static_cast<double>(view.width()) / frame.width(),
                                 static_cast<double>(view.height()) / frame.height());
    return std::clamp(zoom, kMinZoomFactor, kMaxZoomFactor);
}

int ZoomPercent(double zoom)
{
    return static_cast<int>(std::lround(zoom * 100));
}

int TWheelNotches::Add(int delta)
{
    if (delta == 0)
        return 0;
    if ((delta > 0) != (FPending > 0) && FPending != 0)
        FPending = 0;
    // Deltas are small; guard the sum anyway against a synthetic flood.
    const long long sum = static_cast<long long>(FPending) + delta;
    // Division truncates toward zero, so the remainder keeps the delta's sign: 60 pending plus 90
    // gives one notch with 30 left.
    const long long notches = sum / kWheelNotch;
    FPending = static_cast<int>(sum - notches * kWheelNotch);
    return static_cast<int>(notches);
}

} // namespace lensorva
