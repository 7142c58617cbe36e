#include "view/view_image.h"

#include "view/view_paint.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace lensorva {

TViewImage::TViewImage(QWidget* parent) : QWidget(parent), drag_(QApplication::startDragDistance())
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The pixel read-out follows the mouse without a button held.
    setMouseTracking(true);
}

const QImage& TViewImage::Picture() const
{
    if (!bitmapCurrent_) {
        if (display_.isNull())
            bitmap_ = QImage();
        else if (display_.size() != FrameSize() && makeWhole_)
            bitmap_ = makeWhole_();
        else
            bitmap_ = display_.convertToFormat(QImage::Format_BGR888);
        bitmapCurrent_ = true;
    }
    return bitmap_;
}

void TViewImage::SwapPicture(QImage& picture, QSize frameSize)
{
    display_.swap(picture);
    frameSize_ = frameSize == display_.size() ? QSize() : frameSize;
    bitmapCurrent_ = false;
}

void TViewImage::FillPicture(const QColor& colour)
{
    if (display_.isNull())
        return;
    if (!frameSize_.isEmpty()) {
        // A picture decoded smaller: the filled one has the frame's size, as it is saved.
        display_ = QImage(frameSize_, QImage::Format_RGB32);
        frameSize_ = QSize();
    }
    display_.fill(colour);
    bitmapCurrent_ = false;
}

void TViewImage::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (display_.isNull()) {
        painter.fillRect(event->rect(), palette().window());
        return;
    }
    magnifier_.Paint(painter, display_, size(), event->rect());
}

void TViewImage::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        drag_.Press(event->position().toPoint());
    QWidget::mousePressEvent(event);
}

void TViewImage::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    emit MouseMoved(position, event->buttons());
    if (!(event->buttons() & Qt::LeftButton)) {
        // The release went elsewhere (a grab taken away): the drag is over.
        EndDrag();
        return;
    }
    const bool wasDragging = drag_.Dragging();
    const auto state = drag_.Move(position, rect().contains(position));
    if (drag_.Dragging() && !wasDragging)
        setCursor(Qt::ClosedHandCursor);
    if (state)
        emit DragOver(position, *state);
}

void TViewImage::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        EndDrag();
    QWidget::mouseReleaseEvent(event);
}

void TViewImage::EndDrag()
{
    if (drag_.Release())
        unsetCursor();
}

} // namespace lensorva
