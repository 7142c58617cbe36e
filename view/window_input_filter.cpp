// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/window_input_filter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

namespace lensorva {

TWindowInputFilter::TWindowInputFilter(QWidget* window, WheelHandler onWheel, KeyUpHandler onKeyUp)
    : QObject(window), FWindow(window), FOnWheel(std::move(onWheel)), FOnKeyUp(std::move(onKeyUp))
{
    qApp->installEventFilter(this);
}

bool TWindowInputFilter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Wheel && type != QEvent::KeyRelease)
        return false;
    // Widgets receive copies of these as the window hands them down; only the
    // window's own delivery counts.
    if (!watched->isWindowType() || watched != FWindow->windowHandle())
        return false;
    try {
        if (type == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (!key->isAutoRepeat() && FOnKeyUp)
                FOnKeyUp(key->key(), key->modifiers());
            return false;
        }
        // An open menu gets the wheel from the window (Qt hands it on).
        if (QApplication::activePopupWidget() || !FOnWheel)
            return false;
        auto* wheel = static_cast<QWheelEvent*>(event);
        const int notches = FNotches.Add(wheel->angleDelta().y());
        if (FOnWheel(notches * kWheelNotch, wheel->buttons(), wheel->globalPosition().toPoint())) {
            wheel->accept();
            return true;
        }
        // Gathered deltas belong to the view; elsewhere they start anew.
        FNotches.Reset();
        return false;
    } catch (...) {
        // Qt must not see an exception; the handlers report their own errors.
        return false;
    }
}

} // namespace lensorva
