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
    lastGlobal_ = global;
    if (waitingForMove_) {
        if (!restingAt_)
            restingAt_ = global;
        else if (global != *restingAt_)
            waitingForMove_ = false;
    }
    const bool near = !waitingForMove_ && IsNearSidePanel(client.x(), client.y(), panelWidth, clientHeight);
    // The pointer that comes over the panel takes over from the key: leaving then closes it.
    if (near)
        keyOpen_ = false;
    target_ = near || keyOpen_ || (panelWidth > 0 && dragging()) ? SidePanelOpenWidth : 0;
    return target_;
}

void SidePanelIntent::Toggle()
{
    if (target_ == SidePanelOpenWidth) {
        keyOpen_ = false;
        // The pointer may be right over the panel: it opens it again only by moving.
        waitingForMove_ = true;
        restingAt_ = lastGlobal_;
        target_ = 0;
    } else {
        keyOpen_ = true;
        target_ = SidePanelOpenWidth;
    }
}

} // namespace lensorva
