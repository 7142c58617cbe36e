// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/side_panel.h"

#include <QObject>
#include <QPoint>

class QAction;
class QScrollArea;
class QTimer;
class QWidget;

namespace lensorva {

// What moves the side panel besides the animation's arithmetic: when the pointer
// may open it, the drags that keep it open, and the key (F9) that opens and closes it;
// and what keeps the keyboard out of it while it is closed.
class TSidePanelControl : public QObject {
    Q_OBJECT
public:
    static constexpr Qt::Key ToggleKey = Qt::Key_F9;

    // `scroll` holds `panel`; `animation` runs while the panel is not pinned. The key
    // works anywhere in `window`.
    TSidePanelControl(QWidget* window, QScrollArea* scroll, QWidget* panel, QTimer* animation);

    // The width the panel moves towards at this tick, for the pointer at `global` on
    // the screen and `client` in the client area of `clientHeight`.
    int Target(QPoint global, QPoint client, int clientHeight);
    // What the key does: an unpinned panel opens or closes step by step, a pinned one
    // at once (it stays pinned).
    void Toggle();
    // After each tick: whether the panel has reached the width it moves towards. A panel
    // that stays there lets the animation rest (SidePanelRestTickMs).
    void TickDone(bool arrived);
    // The pointer did something, or the key was pressed: ticks come at full pace again.
    void Wake();
    // Follows each change of the panel's shown width: while it is 0, no widget of the
    // panel takes the keyboard focus (Tab passes it by), and one that had it gives it up.
    void FollowWidth(int width);

private:
    // A scroll bar or slider of the panel held by the mouse.
    bool Dragging() const;
    void LockFocus();
    void UnlockFocus();

    QScrollArea* FScroll;
    QWidget* FPanel;
    QTimer* FAnimation;
    QAction* FToggle;
    SidePanelIntent FIntent;
    bool FFocusLocked = false;
    int FQuietTicks = 0;
};

} // namespace lensorva
