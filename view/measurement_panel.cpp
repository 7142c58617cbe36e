// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/measurement_panel.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace lensorva {

namespace {

const QColor kClippedColour(240, 40, 40);
const QColor kBarColour(225, 225, 225);
const QColor kBackground(32, 32, 32);
const QColor kHistogramBackground(12, 12, 12);
constexpr int kMargin = 6;
constexpr int kHistogramHeight = 72;

QString Percent(double fraction)
{
    return QString::number(fraction * 100.0, 'f', fraction > 0 && fraction < 0.001 ? 2 : 1);
}

void DrawHistogram(QPainter& painter, const QRect& area, const std::array<uint32_t, 256>& histogram)
{
    // Scaled to the tallest inner bin: a clipped end would flatten everything else,
    // and it is drawn full height in red anyway.
    const uint32_t tallest = std::max<uint32_t>(1, *std::max_element(histogram.begin() + 1, histogram.end() - 1));
    const int height = area.height();
    for (int bin = 0; bin < 256; ++bin) {
        const uint32_t count = histogram[static_cast<size_t>(bin)];
        if (count == 0)
            continue;
        const bool clipped = bin == 0 || bin == 255;
        const int bar =
            clipped ? height : std::max(1, static_cast<int>(int64_t{height} * std::min(count, tallest) / tallest));
        painter.fillRect(area.left() + bin, area.bottom() + 1 - bar, 1, bar, clipped ? kClippedColour : kBarColour);
    }
}

} // namespace

TMeasurementPanel::TMeasurementPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MeasurementPanel"));
    // Zoom and dragging reach the view beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Not declared opaque, although it paints every pixel: the view beneath then keeps
    // a plain rectangle to paint each frame into, which is much cheaper than one with
    // the panel's corner cut out.
    const int line = QFontMetrics(font()).lineSpacing();
    setFixedSize(256 + 2 * kMargin, kHistogramHeight + 2 * line + 3 * kMargin);
    ShowNoMeasurement();
}

void TMeasurementPanel::ShowMeasurement(const FrameMeasurement& measurement)
{
    FFigures = tr("Sharpness %1   Mean %2")
                   .arg(QString::number(measurement.sharpness, 'f', 1), QString::number(measurement.mean, 'f', 1));
    FClipping =
        tr("Clipped: %1% dark, %2% bright").arg(Percent(measurement.clippedLow), Percent(measurement.clippedHigh));
    FClippingWarned = measurement.clippedLow > 0 || measurement.clippedHigh > 0;
    Draw(&measurement);
}

void TMeasurementPanel::ShowNoMeasurement()
{
    FFigures = tr("No picture measured yet");
    FClipping.clear();
    FClippingWarned = false;
    Draw(nullptr);
}

void TMeasurementPanel::Draw(const FrameMeasurement* measurement)
{
    if (FDrawn.size() != size())
        FDrawn = QImage(size(), QImage::Format_RGB32);
    FDrawn.fill(kBackground);
    QPainter painter(&FDrawn);
    painter.setFont(font());
    const QRect histogram(kMargin, kMargin, 256, kHistogramHeight);
    painter.fillRect(histogram, kHistogramBackground);
    if (measurement)
        DrawHistogram(painter, histogram, measurement->histogram);
    const int line = QFontMetrics(font()).lineSpacing();
    const QRect figures(kMargin, histogram.bottom() + 1 + kMargin, 256, line);
    painter.setPen(Qt::white);
    painter.drawText(figures, Qt::AlignLeft | Qt::AlignVCenter, FFigures);
    painter.setPen(FClippingWarned ? kClippedColour : QColor(Qt::white));
    painter.drawText(figures.translated(0, line), Qt::AlignLeft | Qt::AlignVCenter, FClipping);
    painter.end();
    update();
}

void TMeasurementPanel::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.drawImage(event->rect(), FDrawn, event->rect());
}

} // namespace lensorva
