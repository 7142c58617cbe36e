#include "view/view_image.h"

#include <QPainter>

namespace lensorva {

TViewImage::TViewImage(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

const QImage& TViewImage::Picture() const
{
    if (!bitmapCurrent_) {
        bitmap_ = display_.isNull() ? QImage() : display_.convertToFormat(QImage::Format_BGR888);
        bitmapCurrent_ = true;
    }
    return bitmap_;
}

void TViewImage::SwapPicture(QImage& picture)
{
    display_.swap(picture);
    bitmapCurrent_ = false;
}

void TViewImage::FillPicture(const QColor& colour)
{
    if (display_.isNull())
        return;
    display_.fill(colour);
    bitmapCurrent_ = false;
}

void TViewImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (display_.isNull()) {
        painter.fillRect(rect(), palette().window());
        return;
    }
    painter.drawImage(rect(), display_);
}

} // namespace lensorva
