// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/view_image.h"

#include "view/view_paint.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace lensorva {

// FDrag is given the platform's drag distance, so a press becomes a drag only after that much
// movement.
TViewImage::TViewImage(QWidget* parent) : QWidget(parent), FDrag(QApplication::startDragDistance())
{
    // paintEvent covers every exposed pixel, with the picture or with the window colour, so Qt
    // need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The pixel read-out follows the mouse without a button held.
    setMouseTracking(true);
}

const QImage& TViewImage::Picture() const
{
    // The bitmap is rebuilt once after each SwapPicture or FillPicture clears FBitmapCurrent;
    // later calls return the cached one.
    if (!FBitmapCurrent) {
        if (FDisplay.isNull())
            FBitmap = QImage();
        else if (FDisplay.size() != FrameSize() && FMakeWhole)
            FBitmap = FMakeWhole();
        else
            FBitmap = FDisplay.convertToFormat(QImage::Format_BGR888);
        FBitmapCurrent = true;
    }
    return FBitmap;
}

void TViewImage::SwapPicture(QImage& picture, QSize frameSize)
{
    FDisplay.swap(picture);
    // A frame size equal to the display's is stored as empty, so FrameSize() falls back to the
    // display's. A 640x480 display with frameSize 1280x960 keeps 1280x960.
    FFrameSize = frameSize == FDisplay.size() ? QSize() : frameSize;
    FBitmapCurrent = false;
}

void TViewImage::FillPicture(const QColor& colour)
{
    if (FDisplay.isNull())
        return;
    if (!FFrameSize.isEmpty()) {
        // A picture decoded smaller: the filled one has the frame's size, as it is saved.
        FDisplay = QImage(FFrameSize, QImage::Format_RGB32);
        FFrameSize = QSize();
    }
    FDisplay.fill(colour);
    FBitmapCurrent = false;
}

void TViewImage::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Before the first picture the exposed part takes the palette's window colour.
    if (FDisplay.isNull()) {
        painter.fillRect(event->rect(), palette().window());
        return;
    }
    FMagnifier.Paint(painter, FDisplay, size(), event->rect());
}

void TViewImage::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        FDrag.Press(event->position().toPoint());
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
    // The cursor changes only on the move that turns a press into a drag, not on every move.
    const bool wasDragging = FDrag.Dragging();
    const auto state = FDrag.Move(position, rect().contains(position));
    if (FDrag.Dragging() && !wasDragging)
        setCursor(Qt::ClosedHandCursor);
    // DragOver is emitted only when FDrag.Move returns a state.
    if (state)
        emit DragOver(position, *state);
}

void TViewImage::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        EndDrag();
    QWidget::mouseReleaseEvent(event);
}

void TViewImage::leaveEvent(QEvent* event)
{
    emit PointerLeft();
    QWidget::leaveEvent(event);
}

void TViewImage::EndDrag()
{
    // The cursor goes back only when Release returns true.
    if (FDrag.Release())
        unsetCursor();
}

} // namespace lensorva
