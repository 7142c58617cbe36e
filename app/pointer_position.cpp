// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/pointer_position.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>

namespace lensorva {

TPointerPosition::TPointerPosition(QObject* parent, Query query) : QObject(parent), FQuery(std::move(query))
{
    if (!FQuery)
        FQuery = [] { return QCursor::pos(); };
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
    if (!FKnown) {
        FPos = FQuery();
        FKnown = true;
        FSpoke = false;
        FCheckedAt = nowMs;
    } else if (nowMs - FCheckedAt >= RefreshMs || nowMs < FCheckedAt) {
        // Events that keep coming keep the position current; a quiet spell is checked.
        if (!FSpoke)
            FPos = FQuery();
        FSpoke = false;
        FCheckedAt = nowMs;
    }
    return FPos;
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
            FPos = point->globalPosition().toPoint();
            FKnown = true;
            FSpoke = true;
        } else {
            FKnown = false;
        }
        break;
    case QEvent::Leave:
        // Out of this window; where to, only the window system knows.
        FKnown = false;
        break;
    default:
        return false;
    }
    if (FOnEvent)
        FOnEvent();
    return false;
}

} // namespace lensorva
