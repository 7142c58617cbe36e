#include "view/drag_gesture.h"

namespace lensorva {

void TDragGesture::Press(QPoint position)
{
    pressed_ = position;
    pressedDown_ = true;
    dragging_ = false;
    over_ = false;
}

std::optional<TDragState> TDragGesture::Move(QPoint position, bool inside)
{
    if (!pressedDown_)
        return std::nullopt;
    if (!dragging_) {
        if ((position - pressed_).manhattanLength() < threshold_)
            return std::nullopt;
        dragging_ = true;
    }
    if (inside) {
        const bool entered = !over_;
        over_ = true;
        return entered ? TDragState::Enter : TDragState::Move;
    }
    if (over_) {
        over_ = false;
        return TDragState::Leave;
    }
    return std::nullopt;
}

bool TDragGesture::Release()
{
    const bool dragged = dragging_;
    pressedDown_ = false;
    dragging_ = false;
    over_ = false;
    return dragged;
}

} // namespace lensorva
