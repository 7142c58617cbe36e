// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

#include <vector>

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

// Storage a view keeps between paints for magnifying its 32-bit picture itself:
// the painter's scaled drawImage reads and writes every target pixel one by one,
// while a magnified picture repeats whole rows. Holds no picture data of its own.
class TViewMagnifier {
public:
    // As PaintExposed above, pixel for pixel, but cheaper when the view is larger
    // than a Format_RGB32 picture and the painter only translates by whole pixels;
    // anything else is left to the painter. True when it magnified the picture itself.
    bool Paint(QPainter& painter, const QImage& picture, QSize control, const QRect& exposed);

private:
    bool PaintMagnified(QPainter& painter, const QImage& picture, QSize control, const QRect& exposed);
    bool MapAxis(bool columns, QPoint offset, const QRect& area, const QRectF& target, const QRect& source,
                 int pictureLength);

    QImage FIndexes[2];       // a line of picture column / row indexes, drawn as the picture is
    QImage FIndexesShown[2];  // where the painter put them
    std::vector<int> FMap[2]; // per exposed column / row: the picture's column / row
    int FFirst[2] = {0, 0};   // the painted part of the exposed columns / rows
    int FCount[2] = {0, 0};
    QImage FRows; // a band of magnified rows, drawn unscaled
    // What the maps were made for: a live view repaints the same part frame after frame.
    struct TGeometry {
        QPoint offset;
        QRect area;
        QSize control, picture;
        bool operator==(const TGeometry&) const = default;
    };
    TGeometry FMapped;
    bool FMapsValid = false;
};

} // namespace lensorva
