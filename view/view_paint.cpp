// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/view_paint.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace lensorva {

namespace {

// [first, last) of the picture's pixels under [begin, end) of a view axis.
std::pair<int, int> SourceSpan(int begin, int end, int control, int picture)
{
    const int64_t first = static_cast<int64_t>(begin) * picture / control;              // floor: begin >= 0
    const int64_t last = (static_cast<int64_t>(end) * picture + control - 1) / control; // ceiling
    return {static_cast<int>(std::clamp<int64_t>(first, 0, picture)),
            static_cast<int>(std::clamp<int64_t>(last, 0, picture))};
}

// Where the painter puts `source` of the picture for a view of `control` size.
QRectF TargetRectFor(const QRect& source, QSize control, QSize picture)
{
    const double scaleX = static_cast<double>(control.width()) / picture.width();
    const double scaleY = static_cast<double>(control.height()) / picture.height();
    return QRectF(source.x() * scaleX, source.y() * scaleY, source.width() * scaleX, source.height() * scaleY);
}

void DrawScaled(QPainter& painter, const QImage& picture, const QRectF& target, const QRect& source)
{
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, picture, QRectF(source));
}

// An index in a 32-bit pixel that survives an opaque copy; 0 stays "not painted".
constexpr uint32_t kOpaque = 0xff000000u;

// Rows of about this many bytes are built at a time, so that they are still in the
// cache when the painter copies them out.
constexpr int kBandBytes = 256 * 1024;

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
    DrawScaled(painter, picture, TargetRectFor(source, control, picture.size()), source);
}

bool TViewMagnifier::Paint(QPainter& painter, const QImage& picture, QSize control, const QRect& exposed)
{
    if (PaintMagnified(painter, picture, control, exposed))
        return true;
    PaintExposed(painter, picture, control, exposed);
    return false;
}

// Which picture column (row) the painter's own scaled drawImage puts on each exposed
// column (row): it is made to draw a line of indexes with the same geometry, so that
// its rounding is ours to the last pixel.
bool TViewMagnifier::MapAxis(bool columns, QPoint offset, const QRect& area, const QRectF& target, const QRect& source,
                             int pictureLength)
{
    const int axis = columns ? 0 : 1;
    const int shift = columns ? offset.x() : offset.y();
    const int areaStart = columns ? area.left() : area.top();
    const int areaLength = columns ? area.width() : area.height();
    QImage& indexes = FIndexes[axis];
    QImage& indexesShown = FIndexesShown[axis];
    const QSize lineSize = columns ? QSize(pictureLength, 1) : QSize(1, pictureLength);
    if (indexes.size() != lineSize) {
        indexes = QImage(lineSize, QImage::Format_RGB32);
        auto* line = reinterpret_cast<uint32_t*>(indexes.bits());
        const qsizetype step = columns ? 1 : indexes.bytesPerLine() / 4;
        for (int i = 0; i < pictureLength; ++i)
            line[i * step] = kOpaque | static_cast<uint32_t>(i + 1);
    }
    const int shownLength = shift + areaStart + areaLength; // in device pixels
    const QSize shownSize = columns ? QSize(shownLength, 1) : QSize(1, shownLength);
    if (indexesShown.size() != shownSize)
        indexesShown = QImage(shownSize, QImage::Format_RGB32);
    const qsizetype step = columns ? 1 : indexesShown.bytesPerLine() / 4;
    auto* shown = reinterpret_cast<uint32_t*>(indexesShown.bits());
    for (int i = 0; i < areaLength; ++i)
        shown[(shift + areaStart + i) * step] = kOpaque;
    {
        QPainter painter(&indexesShown);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        if (columns) {
            painter.setTransform(QTransform::fromTranslate(shift, 0));
            painter.setClipRect(QRect(area.left(), 0, area.width(), 1));
            painter.drawImage(QRectF(target.x(), 0, target.width(), 1), indexes,
                              QRectF(source.x(), 0, source.width(), 1));
        } else {
            painter.setTransform(QTransform::fromTranslate(0, shift));
            painter.setClipRect(QRect(0, area.top(), 1, area.height()));
            painter.drawImage(QRectF(0, target.y(), 1, target.height()), indexes,
                              QRectF(0, source.y(), 1, source.height()));
        }
    }
    std::vector<int>& map = FMap[axis];
    map.assign(static_cast<size_t>(areaLength), -1);
    int first = -1, last = -1;
    for (int i = 0; i < areaLength; ++i) {
        const uint32_t index = shown[(shift + areaStart + i) * step] & ~kOpaque;
        if (index == 0 || index > static_cast<uint32_t>(pictureLength))
            continue;
        map[static_cast<size_t>(i)] = static_cast<int>(index - 1);
        if (first < 0)
            first = i;
        last = i;
    }
    if (first < 0)
        return false;
    // Unpainted pixels only at the ends: anything else is a geometry we do not expect.
    for (int i = first; i <= last; ++i)
        if (map[static_cast<size_t>(i)] < 0)
            return false;
    FFirst[axis] = first;
    FCount[axis] = last - first + 1;
    return true;
}

bool TViewMagnifier::PaintMagnified(QPainter& painter, const QImage& picture, QSize control, const QRect& exposed)
{
    if (picture.format() != QImage::Format_RGB32 || control.width() <= picture.width() ||
        control.height() <= picture.height())
        return false;
    // Only a whole-pixel translation keeps an unscaled copy on the device's pixels.
    const QTransform transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxTranslate || transform.dx() != std::round(transform.dx()) ||
        transform.dy() != std::round(transform.dy()))
        return false;
    const QPoint offset(static_cast<int>(transform.dx()), static_cast<int>(transform.dy()));
    const QRect area = exposed.intersected(QRect(QPoint(0, 0), control));
    const QRect source = SourceRectFor(exposed, control, picture.size());
    // A single picture pixel is filled as a colour by the painter; huge targets are
    // drawn another way: both are left to it.
    if (source.width() < 2 || source.height() < 2 || area.translated(offset).left() < 0 ||
        area.translated(offset).top() < 0)
        return false;
    const QRectF target = TargetRectFor(source, control, picture.size());
    if (target.width() > 0xffff || target.height() > 0xffff)
        return false;
    const TGeometry geometry{offset, area, control, picture.size()};
    if (!FMapsValid || !(geometry == FMapped)) {
        FMapsValid = MapAxis(true, offset, area, target, source, picture.width()) &&
                     MapAxis(false, offset, area, target, source, picture.height());
        FMapped = geometry;
    }
    if (!FMapsValid)
        return false;

    const int width = FCount[0];
    const int height = FCount[1];
    const int bandRows = std::clamp(kBandBytes / (width * 4), 1, height);
    if (FRows.width() != width || FRows.height() < bandRows)
        FRows = QImage(width, bandRows, QImage::Format_RGB32);
    const int* columnOf = FMap[0].data() + FFirst[0];
    const int* rowOf = FMap[1].data() + FFirst[1];
    const QPoint topLeft(area.left() + FFirst[0], area.top() + FFirst[1]);
    const qsizetype rowBytes = static_cast<qsizetype>(width) * 4;
    for (int bandTop = 0; bandTop < height; bandTop += bandRows) {
        const int rows = std::min(bandRows, height - bandTop);
        for (int r = 0; r < rows; ++r) {
            auto* out = reinterpret_cast<uint32_t*>(FRows.scanLine(r));
            const int row = rowOf[bandTop + r];
            if (r > 0 && rowOf[bandTop + r - 1] == row) {
                std::memcpy(out, FRows.constScanLine(r - 1), static_cast<size_t>(rowBytes));
                continue;
            }
            const auto* in = reinterpret_cast<const uint32_t*>(picture.constScanLine(row));
            for (int x = 0; x < width; ++x)
                out[x] = in[columnOf[x]];
        }
        painter.drawImage(topLeft + QPoint(0, bandTop), FRows, QRect(0, 0, width, rows));
    }
    return true;
}

} // namespace lensorva
