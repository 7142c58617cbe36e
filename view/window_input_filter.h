// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "view/zoom.h"

#include <QObject>
#include <QPoint>

#include <functional>

class QWidget;

namespace lensorva {

// Sees the wheel and key-release events of one top-level window before any of its
// widgets does (the scroll area would otherwise take the wheel first). It watches
// the application's events for those addressed to the window itself, where the
// window system delivers them, so each event is seen exactly once.
class TWindowInputFilter : public QObject {
    Q_OBJECT
public:
    // Whole wheel notches (as a delta, a multiple of 120), the buttons held and the
    // mouse's screen position; returns true when the event was consumed.
    using WheelHandler = std::function<bool(int delta, Qt::MouseButtons buttons, QPoint globalPosition)>;
    // A key released (auto-repeat aside) with the modifiers held.
    using KeyUpHandler = std::function<void(int key, Qt::KeyboardModifiers modifiers)>;

    TWindowInputFilter(QWidget* window, WheelHandler onWheel, KeyUpHandler onKeyUp);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* FWindow;
    WheelHandler FOnWheel;
    KeyUpHandler FOnKeyUp;
    TWheelNotches FNotches;
};

} // namespace lensorva
