// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>

#include <optional>

namespace lensorva {

// Where a drag stands against the view, as its drag-over handler is told.
enum class TDragState { Enter, Move, Leave };

// Press-and-drag on the view, as image viewers do it: a press with the left button
// becomes a drag once the mouse has moved `threshold` pixels (Manhattan length) away
// from the press; from then on each move is reported against the view's area:
// entering it, moving over it, leaving it. The release ends the drag.
class TDragGesture {
public:
    explicit TDragGesture(int threshold) : FThreshold(threshold) { }

    void Press(QPoint position);
    // A move to `position`, `inside` the view or not; the state to report, if any.
    std::optional<TDragState> Move(QPoint position, bool inside);
    // Ends the gesture; true when it was a drag.
    bool Release();

    bool Dragging() const { return FDragging; }

private:
    int FThreshold;
    QPoint FPressed;
    bool FPressedDown = false;
    bool FDragging = false;
    bool FOver = false;
};

} // namespace lensorva
