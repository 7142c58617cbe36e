#include "view/window_input_filter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

namespace lensorva {

TWindowInputFilter::TWindowInputFilter(QWidget* window, WheelHandler onWheel, KeyUpHandler onKeyUp)
    : QObject(window), window_(window), onWheel_(std::move(onWheel)), onKeyUp_(std::move(onKeyUp))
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
    if (!watched->isWindowType() || watched != window_->windowHandle())
        return false;
    try {
        if (type == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (!key->isAutoRepeat() && onKeyUp_)
                onKeyUp_(key->key(), key->modifiers());
            return false;
        }
        // An open menu gets the wheel from the window (Qt hands it on).
        if (QApplication::activePopupWidget() || !onWheel_)
            return false;
        auto* wheel = static_cast<QWheelEvent*>(event);
        const int notches = notches_.Add(wheel->angleDelta().y());
        if (onWheel_(notches * kWheelNotch, wheel->buttons(), wheel->globalPosition().toPoint())) {
            wheel->accept();
            return true;
        }
        // Gathered deltas belong to the view; elsewhere they start anew.
        notches_.Reset();
        return false;
    } catch (...) {
        // Qt must not see an exception; the handlers report their own errors.
        return false;
    }
}

} // namespace lensorva
