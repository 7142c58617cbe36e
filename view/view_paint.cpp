#include "view/view_paint.h"

#include <QPainter>

#include <algorithm>
#include <cstdint>

namespace lensorva {

namespace {

// [first, last) of the picture's pixels under [begin, end) of a view axis.
std::pair<int, int> SourceSpan(int begin, int end, int control, int picture)
{
    const int64_t first = static_cast<int64_t>(begin) * picture / control; // floor: begin >= 0
    const int64_t last = (static_cast<int64_t>(end) * picture + control - 1) / control; // ceiling
    return {static_cast<int>(std::clamp<int64_t>(first, 0, picture)),
            static_cast<int>(std::clamp<int64_t>(last, 0, picture))};
}

} // namespace

QRect SourceRectFor(const QRect& exposed, QSize control, QSize picture)
{
    const QRect area = exposed.intersected(QRect(QPoint(0, 0), control));
    if (area.isEmpty() || picture.isEmpty())
        return {};
    const auto [left, right] = SourceSpan(area.left(), area.right() + 1, control.width(), picture.width());
    const auto [top, bottom] = SourceSpan(area.top(), area.bottom() + 1, control.height(), picture.height());
    return QRect(left, top, right - left, bottom - top);
}

void PaintExposed(QPainter& painter, const QImage& picture, QSize control, const QRect& exposed)
{
    const QRect source = SourceRectFor(exposed, control, picture.size());
    if (source.isEmpty())
        return;
    const double scaleX = static_cast<double>(control.width()) / picture.width();
    const double scaleY = static_cast<double>(control.height()) / picture.height();
    const QRectF target(source.x() * scaleX, source.y() * scaleY, source.width() * scaleX, source.height() * scaleY);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, picture, QRectF(source));
}

} // namespace lensorva
