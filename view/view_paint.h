#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

class QPainter;

namespace lensorva {

// The part of the picture that covers `exposed`, a rectangle of a view of `control`
// size that shows the whole picture stretched: whole picture pixels, so that each
// one lands where it lands when the whole picture is drawn. Empty when nothing shows.
QRect SourceRectFor(const QRect& exposed, QSize control, QSize picture);

// Paints the part of `picture` that a view of `control` size shows in `exposed`,
// nearest-neighbour (a magnified pixel is a sharp square). The cost follows the
// exposed area, whatever the zoom: only the matching source pixels are read and no
// scaled copy is made. Any picture format the painter can draw will do.
void PaintExposed(QPainter& painter, const QImage& picture, QSize control, const QRect& exposed);

} // namespace lensorva
