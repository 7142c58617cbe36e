// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/placement.h"

#include <algorithm>

namespace lensorva {

namespace {

// Each edge is clamped on its own axis, for example an edge of 900 with an extent of 400 on a 1080
// area gives min(900, 680) = 680, while an edge of -20 gives 0.
int ClampEdge(int edge, int extent, int workAreaExtent)
{
    if (edge < 0)
        return 0;
    return std::min(edge, workAreaExtent - extent);
}

} // namespace

WindowEdges ClampToWorkArea(WindowEdges stored, int width, int height, int workAreaWidth, int workAreaHeight)
{
    // The height and the work area's height clamp the top edge, and the widths clamp the left
    // edge; the braces follow WindowEdges' field order, top then left.
    return {ClampEdge(stored.top, height, workAreaHeight), ClampEdge(stored.left, width, workAreaWidth)};
}

WindowEdges KeepOnWorkArea(WindowEdges stored, QSize outer, QRect workArea)
{
    // 64 bits: stored edges come from a file and may sit at the ends of int.
    const auto clamp = [](long long edge, long long extent, long long areaStart, long long areaExtent) {
        const long long relative = edge - areaStart;
        // Worked case: an area starting at 1920 and 1920 wide, an 800-wide window and a stored
        // left of 3500 give a relative 1580, kept at min(1580, 1120) = 1120, so the result is
        // 3040.
        const long long kept = relative < 0 ? 0 : std::min(relative, areaExtent - extent);
        return kept + areaStart;
    };
    // Only the top is raised back to the area's top: with an area height of 1040 and a window 1200
    // tall, the clamp yields -160 and max returns the area's top, while a too-wide window's left
    // may still fall left of the area.
    const long long top =
        std::max<long long>(clamp(stored.top, outer.height(), workArea.top(), workArea.height()), workArea.top());
    const long long left = clamp(stored.left, outer.width(), workArea.left(), workArea.width());
    return {static_cast<int>(top), static_cast<int>(left)};
}

QSize BoundedStoredSize(long long width, long long height, QSize fallback, QSize workArea)
{
    const auto bounded = [](long long value, int fallbackValue, int areaExtent) {
        // The comparison runs on the 64-bit value before narrowing, so values beyond int from the
        // file fall back too; a width of 99, or 5000 on a 1920 area, reads as the fallback rather
        // than being cut.
        return value >= MinimumStoredExtent && value <= areaExtent ? static_cast<int>(value) : fallbackValue;
    };
    return {bounded(width, fallback.width(), workArea.width()), bounded(height, fallback.height(), workArea.height())};
}

QSize FittedOuterSize(QSize designInner, QSize frame, QSize workArea)
{
    // boundedTo cuts each dimension separately: a 1280x720 design plus a 16x39 frame is 1296x759,
    // which on a 1280x1040 area becomes 1280x759.
    return (designInner + frame).boundedTo(workArea);
}

QPoint CentredOn(QRect workArea, QSize outer)
{
    // An 800-wide window on a 1920-wide area starting at 0 gets a left of 560; a window wider than
    // the area gets a negative half, which max turns into 0.
    return {workArea.left() + std::max(0, (workArea.width() - outer.width()) / 2),
            workArea.top() + std::max(0, (workArea.height() - outer.height()) / 2)};
}

} // namespace lensorva
