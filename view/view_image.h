#pragma once

#include "view/drag_gesture.h"

#include <QImage>
#include <QWidget>

namespace lensorva {

// The live view: shows its picture stretched to its own size, nearest-neighbour,
// painting only what is exposed. Press-and-drag with the left button is reported
// as a drag over the view (with a closed hand as cursor); every mouse move as well.
class TViewImage : public QWidget {
    Q_OBJECT
public:
    explicit TViewImage(QWidget* parent = nullptr);

    // The shown picture: what the view paints and what is saved and copied. Any
    // format; callers that change it in place call `update()`.
    QImage& Picture() { return picture_; }
    const QImage& Picture() const { return picture_; }

signals:
    // The mouse moved to `position` (client coordinates) with `buttons` held.
    void MouseMoved(QPoint position, Qt::MouseButtons buttons);
    // A drag reached `position` (client coordinates) in `state`.
    void DragOver(QPoint position, TDragState state);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void EndDrag();

    QImage picture_;
    TDragGesture drag_;
};

} // namespace lensorva
