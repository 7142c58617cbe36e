// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/focus_peaking_overlay.h"

#include "view/view_image.h"
#include "view/view_paint.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

namespace lensorva {

// As a child of the view it lies over the view's contents and moves with it.
TFocusPeakingOverlay::TFocusPeakingOverlay(TViewImage& view) : QWidget(&view), FView(view)
{
    setObjectName(QStringLiteral("FocusPeakingOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Qt fills no background, so the view shows through wherever no marks are painted.
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(view.rect());
    // The filter keeps the overlay the view's size, as eventFilter shows.
    view.installEventFilter(this);
}

void TFocusPeakingOverlay::SwapMarks(QImage& marks)
{
    FMarks.swap(marks);
    // Records which picture the marks belong to; MarksCurrent compares this key later.
    FPictureKey = FView.DisplayPicture().cacheKey();
    update();
}

void TFocusPeakingOverlay::ClearMarks()
{
    // A null image makes MarksCurrent false, so nothing is painted until new marks arrive.
    FMarks = QImage();
    update();
}

bool TFocusPeakingOverlay::MarksCurrent() const
{
    // Any change of the shown picture (a new frame, the white of a lost stream) changes its key.
    return !FMarks.isNull() && FView.DisplayPicture().cacheKey() == FPictureKey &&
           FView.DisplayPicture().size() == FMarks.size();
}

bool TFocusPeakingOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &FView && event->type() == QEvent::Resize)
        setGeometry(FView.rect());
    // The base result is returned, so the resize still reaches the view itself.
    return QWidget::eventFilter(watched, event);
}

void TFocusPeakingOverlay::paintEvent(QPaintEvent* event)
{
    // Marks made for another picture or another size are not drawn.
    if (!MarksCurrent())
        return;
    QPainter painter(this);
    PaintExposed(painter, FMarks, size(), event->rect());
}

} // namespace lensorva
