#include "app/placement.h"

#include <algorithm>

namespace lensorva {

namespace {

int ClampEdge(int edge, int extent, int workAreaExtent)
{
    if (edge < 0)
        return 0;
    return std::min(edge, workAreaExtent - extent);
}

} // namespace

WindowEdges ClampToWorkArea(WindowEdges stored, int width, int height, int workAreaWidth,
                            int workAreaHeight)
{
    return {ClampEdge(stored.top, height, workAreaHeight), ClampEdge(stored.left, width, workAreaWidth)};
}

} // namespace lensorva
