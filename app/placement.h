// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QSize>

namespace lensorva {

// Top and left edge of a window, in screen pixels.
struct WindowEdges {
    int top = 0;
    int left = 0;

    bool operator==(const WindowEdges&) const = default;
};

// Keeps a restored window on the work area. Each edge becomes 0 when it is below
// 0, otherwise at most (work-area extent - window extent). The lower bound is
// tested first, so a window larger than the work area with an edge of 0 or more
// ends at the upper bound, which is then negative.
WindowEdges ClampToWorkArea(WindowEdges stored, int width, int height, int workAreaWidth, int workAreaHeight);

// Keeps a restored window on a work area that may not start at the screen's
// origin: the rule above, taken relative to the work area's corner, and then the
// title bar is never put above the work area (a window taller than the area
// hangs down from its top instead of being pushed up out of reach).
WindowEdges KeepOnWorkArea(WindowEdges stored, QSize outer, QRect workArea);

// The smallest stored outer width or height taken as a window size; anything
// smaller leaves the window unusable.
inline constexpr int MinimumStoredExtent = 100;

// A stored outer size, each dimension taken only when it lies between
// MinimumStoredExtent and the work area's extent; otherwise that dimension reads
// as the fallback. Values from the settings file can be anything.
QSize BoundedStoredSize(long long width, long long height, QSize fallback, QSize workArea);

// The first window's outer size: the design size with the frame, cut to the work area.
QSize FittedOuterSize(QSize designInner, QSize frame, QSize workArea);

// The top-left corner that centres a window of `outer` size on the work area
// (kept at the area's corner when the window is as large as the area).
QPoint CentredOn(QRect workArea, QSize outer);

} // namespace lensorva
