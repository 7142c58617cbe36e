// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>

#include <functional>
#include <optional>

namespace lensorva {

constexpr int SidePanelOpenWidth = 600;
constexpr int SidePanelStep = 100;
constexpr int SidePanelMargin = 10;
// The animation's tick while the panel or the pointer moves.
constexpr int SidePanelTickMs = 8;
// Its tick once the panel has stayed where it is going for `SidePanelTicksBeforeRest`
// ticks with no mouse event: the pointer comes back with events that wake the
// animation at once, and a pointer no event reports (another program's window over
// this one) is still seen within this time.
constexpr int SidePanelRestTickMs = 100;
constexpr int SidePanelTicksBeforeRest = 25;

// Whether the mouse at client position (x, y) keeps the panel open.
bool IsNearSidePanel(int x, int y, int panelWidth, int clientHeight);

// The panel's width after one animation step towards `target`.
int NextSidePanelWidth(int width, int target);

// Decides, tick by tick, the width the panel moves towards. The pointer opens the
// panel by coming near the window's left edge, but only once it has moved: a pointer
// that happens to rest at that edge when the window appears (or when the key closed
// the panel over it) opens nothing. A drag that began in the open panel keeps it open
// wherever the pointer goes, and the key opens the panel until the pointer takes it
// over, or closes it.
class SidePanelIntent {
public:
    // One tick: `global` is the pointer on the screen, `client` the same point in
    // the window's client area; `dragging` says whether a button holds something in
    // the panel. Finding that out walks the panel's widgets, so it is asked only when
    // the answer decides the target (an open panel the pointer and the key have left).
    int Target(QPoint global, QPoint client, int panelWidth, int clientHeight, const std::function<bool()>& dragging);
    // The key: closes a panel that is open or opening, opens one that is not.
    void Toggle();

private:
    bool FWaitingForMove = true;
    std::optional<QPoint> FRestingAt;  // where the pointer was when the wait began
    std::optional<QPoint> FLastGlobal; // none before the first tick
    bool FKeyOpen = false;
    int FTarget = 0;
};

} // namespace lensorva
