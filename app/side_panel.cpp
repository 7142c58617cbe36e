// SPDX-License-Identifier: GPL-3.0-or-later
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

int SidePanelIntent::Target(QPoint global, QPoint client, int panelWidth, int clientHeight,
                            const std::function<bool()>& dragging)
{
    FLastGlobal = global;
    if (FWaitingForMove) {
        if (!FRestingAt)
            FRestingAt = global;
        else if (global != *FRestingAt)
            FWaitingForMove = false;
    }
    const bool near = !FWaitingForMove && IsNearSidePanel(client.x(), client.y(), panelWidth, clientHeight);
    // The pointer that comes over the panel takes over from the key: leaving then closes it.
    if (near)
        FKeyOpen = false;
    FTarget = near || FKeyOpen || (panelWidth > 0 && dragging()) ? SidePanelOpenWidth : 0;
    return FTarget;
}

void SidePanelIntent::Toggle()
{
    if (FTarget == SidePanelOpenWidth) {
        FKeyOpen = false;
        // The pointer may be right over the panel: it opens it again only by moving.
        FWaitingForMove = true;
        FRestingAt = FLastGlobal;
        FTarget = 0;
    } else {
        FKeyOpen = true;
        FTarget = SidePanelOpenWidth;
    }
}

} // namespace lensorva
