#pragma once

namespace lensorva {

constexpr int SidePanelOpenWidth = 600;
constexpr int SidePanelStep = 100;
constexpr int SidePanelMargin = 10;

// Whether the mouse at client position (x, y) keeps the panel open.
bool IsNearSidePanel(int x, int y, int panelWidth, int clientHeight);

// The panel's width after one animation step towards `target`.
int NextSidePanelWidth(int width, int target);

} // namespace lensorva
