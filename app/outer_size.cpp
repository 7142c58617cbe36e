// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/outer_size.h"

#include "app/placement.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace lensorva {

namespace {

// The platform window is asked directly where there is one: it learns of a new
// frame before the widget does.
QSize FrameExtent(const QWidget* window)
{
    if (const QWindow* handle = window->windowHandle(); handle && handle->handle()) {
        const QMargins margins = handle->frameMargins();
        return {margins.left() + margins.right(), margins.top() + margins.bottom()};
    }
    return window->frameGeometry().size() - window->geometry().size();
}

// Only one correction may be pending: the newest placement wins.
void DropPendingCorrection(QWidget* window)
{
    for (auto* keeper : window->findChildren<OuterSizeKeeper*>(QString(), Qt::FindDirectChildrenOnly))
        delete keeper;
}

// Qt's own limits on a widget's size; also keeps the subtraction of a frame in range.
QSize WithinWidgetLimits(QSize size)
{
    return size.expandedTo(QSize(1, 1)).boundedTo(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

} // namespace

void ResizeToOuterSize(QWidget* window, QSize outer)
{
    DropPendingCorrection(window);
    outer = WithinWidgetLimits(outer);
    window->resize(outer - FrameExtent(window));
    if (!window->isVisible())
        new OuterSizeKeeper(window, [window, outer](QSize frame) { window->resize(outer - frame); });
}

void FitToWorkArea(QWidget* window, QSize designInner, QRect workArea)
{
    DropPendingCorrection(window);
    const auto place = [window, designInner, workArea](QSize frame) {
        const QSize outer = WithinWidgetLimits(FittedOuterSize(designInner, frame, workArea.size()));
        window->resize(outer - frame);
        window->move(CentredOn(workArea, outer));
    };
    place(FrameExtent(window));
    if (!window->isVisible())
        new OuterSizeKeeper(window, place);
}

OuterSizeKeeper::OuterSizeKeeper(QWidget* window, Apply apply)
    : QObject(window), FWindow(window), FApply(std::move(apply))
{
    FWindow->installEventFilter(this);
}

bool OuterSizeKeeper::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != FWindow)
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::Move && type != QEvent::Resize && type != QEvent::Paint && type != QEvent::WindowStateChange)
        return false;
    if (FWindow->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) {
        FWasMaximized = true;
        return false;
    }
    if (FWasMaximized && !FApplied) {
        // Restored from maximized: the window manager's move, resize and new frame
        // arrive in separate events after the change of state, and a resize among
        // them would send the window back to where it sat maximized. Apply once
        // they have settled.
        if (!FRestoreTimer) {
            FRestoreTimer = true;
            QTimer::singleShot(kRestoreSettleMs, this, &OuterSizeKeeper::ApplyAfterRestore);
        }
        return false;
    }
    if (type == QEvent::WindowStateChange)
        return false;
    const QSize frame = FrameExtent(FWindow);
    const bool framed = frame.width() > 0 || frame.height() > 0;
    if (!FApplied) {
        if (framed)
            ApplyFrame(frame);
        else if (type == QEvent::Paint && FWindow->isVisible())
            Finish(); // the window shows without a frame of its own
    } else if (framed && frame != *FApplied) {
        FApplied = frame;
        FApply(frame);
    }
    return false;
}

void OuterSizeKeeper::ApplyAfterRestore()
{
    FRestoreTimer = false;
    if (FWindow->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
        return; // maximized again: wait for the next restore
    const QSize frame = FrameExtent(FWindow);
    if (frame.width() > 0 || frame.height() > 0)
        ApplyFrame(frame);
    else
        Finish();
}

void OuterSizeKeeper::ApplyFrame(QSize frame)
{
    FApplied = frame;
    // A window manager may report the normal frame only after the first events of
    // a window (a maximized frame can linger until then): a frame that changes
    // shortly after is applied again.
    QTimer::singleShot(kSettleMs, this, &OuterSizeKeeper::Finish);
    FApply(frame);
}

void OuterSizeKeeper::Finish()
{
    FWindow->removeEventFilter(this);
    deleteLater();
}

} // namespace lensorva
