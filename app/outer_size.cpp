#include "app/outer_size.h"

#include "app/placement.h"

#include <QEvent>
#include <QWidget>

namespace lensorva {

namespace {

QSize FrameExtent(const QWidget* window)
{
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
    : QObject(window), window_(window), apply_(std::move(apply))
{
    window_->installEventFilter(this);
}

bool OuterSizeKeeper::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_)
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::Move && type != QEvent::Resize && type != QEvent::Paint &&
        type != QEvent::WindowStateChange)
        return false;
    if (window_->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
        return false;
    const QSize frame = FrameExtent(window_);
    const bool framed = frame.width() > 0 || frame.height() > 0;
    if (framed || (type == QEvent::Paint && window_->isVisible())) {
        // Done: the frame is known, or the window shows without a frame of its own.
        window_->removeEventFilter(this);
        deleteLater();
        if (framed)
            apply_(frame);
    }
    return false;
}

} // namespace lensorva
