// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/drag_gesture.h"

namespace lensorva {

// Clears any earlier drag and over-state, so every press starts as a plain press outside the
// view's area until moves say otherwise.
void TDragGesture::Press(QPoint position)
{
    FPressed = position;
    FPressedDown = true;
    FDragging = false;
    FOver = false;
}

std::optional<TDragState> TDragGesture::Move(QPoint position, bool inside)
{
    if (!FPressedDown)
        return std::nullopt;
    if (!FDragging) {
        // With threshold 4 and a press at (10,10), a move to (12,11) has Manhattan length 3 and is
        // ignored; one to (12,12) reaches 4 and starts the drag.
        if ((position - FPressed).manhattanLength() < FThreshold)
            return std::nullopt;
        FDragging = true;
    }
    if (inside) {
        // Enter comes only on the first inside move after being outside; further inside moves
        // report Move.
        const bool entered = !FOver;
        FOver = true;
        return entered ? TDragState::Enter : TDragState::Move;
    }
    if (FOver) {
        FOver = false;
        return TDragState::Leave;
    }
    // Outside while already outside reports nothing.
    return std::nullopt;
}

bool TDragGesture::Release()
{
    // Read before the reset, so the caller learns whether this press had become a drag.
    const bool dragged = FDragging;
    FPressedDown = false;
    FDragging = false;
    FOver = false;
    return dragged;
}

} // namespace lensorva
