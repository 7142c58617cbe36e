#include "app/side_panel.h"

#include <algorithm>

namespace lensorva {

bool IsNearSidePanel(int x, int y, int panelWidth, int clientHeight)
{
    return x >= 0 && x <= panelWidth + SidePanelMargin && y >= 0 && y <= clientHeight;
}

int NextSidePanelWidth(int width, int target)
{
    if (width < target)
        return std::min(width + SidePanelStep, target);
    if (width > target)
        return std::max(width - SidePanelStep, target);
    return width;
}

} // namespace lensorva
