#include "view/view_image.h"

#include <QPainter>

namespace lensorva {

TViewImage::TViewImage(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TViewImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (picture_.isNull()) {
        painter.fillRect(rect(), palette().window());
        return;
    }
    painter.drawImage(rect(), picture_);
}

} // namespace lensorva
