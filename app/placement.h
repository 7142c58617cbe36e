#pragma once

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
WindowEdges ClampToWorkArea(WindowEdges stored, int width, int height, int workAreaWidth,
                            int workAreaHeight);

} // namespace lensorva
