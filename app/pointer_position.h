// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPoint>

#include <functional>

namespace lensorva {

// Where the mouse pointer is, in global coordinates, for code that polls it often
// (the side panel's animation). Asking the window system is a round trip each
// time; while the pointer is over one of the program's windows, the mouse events
// those windows receive already say where it is. The window system is asked when
// the pointer has left a window (or was never seen), and after `RefreshMs` without
// any event, so that moves no window sees (a grab elsewhere) still come through.
class TPointerPosition : public QObject {
public:
    static constexpr qint64 RefreshMs = 100;
    using Query = std::function<QPoint()>;

    // Watches every window of the application; `query` asks the window system
    // (QCursor::pos when empty).
    explicit TPointerPosition(QObject* parent = nullptr, Query query = {});
    ~TPointerPosition() override;

    // The pointer's global position at `nowMs` (any monotonic millisecond clock).
    QPoint Pos(qint64 nowMs);
    // Called at each mouse event of a window, and when the pointer leaves one.
    void SetOnEvent(std::function<void()> onEvent) { FOnEvent = std::move(onEvent); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Query FQuery;
    std::function<void()> FOnEvent;
    QPoint FPos;
    bool FKnown = false; // pos_ is where the last event or query put the pointer
    bool FSpoke = false; // an event gave the position since `checkedAt_`
    qint64 FCheckedAt = 0;
};

} // namespace lensorva
