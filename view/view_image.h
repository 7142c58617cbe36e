// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "view/drag_gesture.h"
#include "view/view_paint.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>

namespace lensorva {

// The live view: shows its picture stretched to its own size, nearest-neighbour,
// painting only what is exposed. Press-and-drag with the left button is reported
// as a drag over the view (with a closed hand as cursor); every mouse move as well.
class TViewImage : public QWidget {
    Q_OBJECT
public:
    explicit TViewImage(QWidget* parent = nullptr);

    // The shown picture as a 24-bit bitmap (Format_BGR888) at the frame's size, for
    // saving, copying and reading pixels. Made from the display picture when asked
    // for, so it is always exactly what is shown; null before the first frame.
    const QImage& Picture() const;
    // The shown picture as painted: 32-bit (Format_RGB32), converted once per frame.
    const QImage& DisplayPicture() const { return FDisplay; }
    // Shows `picture` (callers then `update()`); `picture` receives the previous
    // one, so a frame producer can reuse its storage. `frameSize`: the size of the
    // frame it shows, when the picture was made smaller (empty: the picture's own).
    void SwapPicture(QImage& picture, QSize frameSize = QSize());
    // The size of the frame shown: what pixel positions and saved pictures refer to.
    QSize FrameSize() const { return FFrameSize.isEmpty() ? FDisplay.size() : FFrameSize; }
    // Makes the shown picture at its frame's size when the display picture is
    // smaller (a 24-bit bitmap, as Picture()); without one, Picture() is the
    // display picture as it is.
    void SetWholePicture(std::function<QImage()> makeWhole) { FMakeWhole = std::move(makeWhole); }
    // Paints the shown picture over with `colour`, keeping its size; nothing without one.
    void FillPicture(const QColor& colour);

signals:
    // The mouse moved to `position` (client coordinates) with `buttons` held.
    void MouseMoved(QPoint position, Qt::MouseButtons buttons);
    // A drag reached `position` (client coordinates) in `state`.
    void DragOver(QPoint position, TDragState state);
    // The mouse left the view.
    void PointerLeft();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void EndDrag();

    QImage FDisplay;
    QSize FFrameSize; // empty: that of display_
    std::function<QImage()> FMakeWhole;
    mutable QImage FBitmap; // made from display_ on request
    mutable bool FBitmapCurrent = true;
    TDragGesture FDrag;
    TViewMagnifier FMagnifier;
};

} // namespace lensorva
