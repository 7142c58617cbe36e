#include "app/pointer_position.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>

namespace lensorva {

TPointerPosition::TPointerPosition(QObject* parent, Query query) : QObject(parent), query_(std::move(query))
{
    if (!query_)
        query_ = [] { return QCursor::pos(); };
    if (auto* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

TPointerPosition::~TPointerPosition()
{
    if (auto* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

QPoint TPointerPosition::Pos(qint64 nowMs)
{
    if (!known_) {
        pos_ = query_();
        known_ = true;
        spoke_ = false;
        checkedAt_ = nowMs;
    } else if (nowMs - checkedAt_ >= RefreshMs || nowMs < checkedAt_) {
        // Events that keep coming keep the position current; a quiet spell is checked.
        if (!spoke_)
            pos_ = query_();
        spoke_ = false;
        checkedAt_ = nowMs;
    }
    return pos_;
}

bool TPointerPosition::eventFilter(QObject* watched, QEvent* event)
{
    // Widgets receive copies of the window's mouse events: the window's own delivery
    // is enough, and it also reaches this filter when no widget tracks the mouse.
    if (!watched->isWindowType())
        return false;
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Enter:
    case QEvent::Wheel:
        if (const auto* point = dynamic_cast<const QSinglePointEvent*>(event)) {
            pos_ = point->globalPosition().toPoint();
            known_ = true;
            spoke_ = true;
        } else {
            known_ = false;
        }
        break;
    case QEvent::Leave:
        // Out of this window; where to, only the window system knows.
        known_ = false;
        break;
    default:
        return false;
    }
    if (onEvent_)
        onEvent_();
    return false;
}

} // namespace lensorva
