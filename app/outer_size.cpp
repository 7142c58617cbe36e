#include "app/outer_size.h"

#include <QEvent>
#include <QWidget>

namespace lensorva {

namespace {

QSize FrameExtent(const QWidget* window)
{
    return window->frameGeometry().size() - window->geometry().size();
}

} // namespace

void ResizeToOuterSize(QWidget* window, QSize outer)
{
    // Only one correction may be pending: the newest size wins.
    for (auto* keeper : window->findChildren<OuterSizeKeeper*>(QString(), Qt::FindDirectChildrenOnly))
        delete keeper;
    window->resize(outer - FrameExtent(window));
    if (!window->isVisible())
        new OuterSizeKeeper(window, outer);
}

OuterSizeKeeper::OuterSizeKeeper(QWidget* window, QSize outer) : QObject(window), window_(window), outer_(outer)
{
    window_->installEventFilter(this);
}

bool OuterSizeKeeper::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_)
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::Move && type != QEvent::Resize && type != QEvent::Paint)
        return false;
    const QSize frame = FrameExtent(window_);
    const bool framed = frame.width() > 0 || frame.height() > 0;
    if (framed || type == QEvent::Paint) {
        // Done: the frame is known, or the window shows without a frame of its own.
        // A window shown maximized keeps the size it has for its normal state: the
        // frame of a maximized window says nothing about the normal one.
        window_->removeEventFilter(this);
        deleteLater();
        if (framed && window_->windowState() == Qt::WindowNoState)
            window_->resize(outer_ - frame);
    }
    return false;
}

} // namespace lensorva
