// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/image_list.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace lensorva {

namespace {

// The side of every glyph's square pixmap, in pixels; half of it is the centre that mirroring and
// rotation turn about.
constexpr int kSize = 24;

// An "F" shows every orientation unambiguously.
QPixmap OrientationGlyph(bool mirror, bool flip)
{
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Translating to the centre, scaling and translating back mirrors the glyph in place rather
    // than off the pixmap: x maps to 24 - x, so the stem at x = 8 lands at 16.
    painter.translate(kSize / 2.0, kSize / 2.0);
    painter.scale(mirror ? -1 : 1, flip ? -1 : 1);
    painter.translate(-kSize / 2.0, -kSize / 2.0);
    painter.setPen(QPen(QColor(40, 90, 170), 3, Qt::SolidLine, Qt::SquareCap));
    painter.drawLine(8, 4, 8, 20);
    painter.drawLine(8, 4, 17, 4);
    painter.drawLine(8, 11, 15, 11);
    return pixmap;
}

QPixmap PinGlyph(bool pinned)
{
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!pinned) {
        // Lying pin: the panel may slide.
        painter.translate(kSize / 2.0, kSize / 2.0);
        // The same drawing is turned a quarter turn counter-clockwise about the centre, again by
        // translate, rotate, translate.
        painter.rotate(-90);
        painter.translate(-kSize / 2.0, -kSize / 2.0);
    }
    painter.setPen(QPen(Qt::black, 1.5));
    // The brush fills the head and the collar: red when pinned, grey when not.
    painter.setBrush(pinned ? QColor(200, 40, 40) : QColor(120, 120, 120));
    painter.drawRect(QRectF(8, 3, 8, 9));
    painter.drawRect(QRectF(5, 12, 14, 2.5));
    painter.drawLine(QPointF(12, 14.5), QPointF(12, 22));
    return pixmap;
}

} // namespace

QIcon ImageList1Icon(int index)
{
    // Index 3 mirrors and flips together, which is the same as turning 180 degrees; any index
    // outside 0 to 5 gives a null icon.
    switch (index) {
    case 0:
        return QIcon(OrientationGlyph(false, false));
    case 1:
        return QIcon(OrientationGlyph(true, false));
    case 2:
        return QIcon(OrientationGlyph(false, true));
    case 3:
        return QIcon(OrientationGlyph(true, true));
    case 4:
        return QIcon(PinGlyph(true));
    case 5:
        return QIcon(PinGlyph(false));
    default:
        return {};
    }
}

} // namespace lensorva
