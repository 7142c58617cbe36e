#include "view/focus_peaking_overlay.h"

#include "view/view_image.h"
#include "view/view_paint.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

namespace lensorva {

TFocusPeakingOverlay::TFocusPeakingOverlay(TViewImage& view) : QWidget(&view), view_(view)
{
    setObjectName(QStringLiteral("FocusPeakingOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(view.rect());
    view.installEventFilter(this);
}

void TFocusPeakingOverlay::SwapMarks(QImage& marks)
{
    marks_.swap(marks);
    pictureKey_ = view_.DisplayPicture().cacheKey();
    update();
}

void TFocusPeakingOverlay::ClearMarks()
{
    marks_ = QImage();
    update();
}

bool TFocusPeakingOverlay::MarksCurrent() const
{
    // Any change of the shown picture (a new frame, the white of a lost stream) changes its key.
    return !marks_.isNull() && view_.DisplayPicture().cacheKey() == pictureKey_ &&
           view_.DisplayPicture().size() == marks_.size();
}

bool TFocusPeakingOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &view_ && event->type() == QEvent::Resize)
        setGeometry(view_.rect());
    return QWidget::eventFilter(watched, event);
}

void TFocusPeakingOverlay::paintEvent(QPaintEvent* event)
{
    if (!MarksCurrent())
        return;
    QPainter painter(this);
    PaintExposed(painter, marks_, size(), event->rect());
}

} // namespace lensorva
