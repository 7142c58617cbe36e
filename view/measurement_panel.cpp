#include "view/measurement_panel.h"

#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace lensorva {

namespace {

const QColor kClippedColour(240, 40, 40);
const QColor kBarColour(225, 225, 225);
const QColor kBackground(0, 0, 0, 170);
constexpr int kHistogramHeight = 72;

QString Percent(double fraction)
{
    return QString::number(fraction * 100.0, 'f', fraction > 0 && fraction < 0.001 ? 2 : 1);
}

} // namespace

THistogramView::THistogramView(QWidget* parent) : QWidget(parent)
{
    setFixedSize(256, kHistogramHeight);
}

void THistogramView::SetHistogram(const std::array<uint32_t, 256>* histogram)
{
    shown_ = histogram != nullptr;
    if (histogram)
        histogram_ = *histogram;
    update();
}

void THistogramView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(20, 20, 20, 200));
    if (!shown_)
        return;
    // Scaled to the tallest inner bin: a clipped end would flatten everything else,
    // and it is drawn full height in red anyway.
    const uint32_t tallest = std::max<uint32_t>(1, *std::max_element(histogram_.begin() + 1, histogram_.end() - 1));
    for (int bin = 0; bin < 256; ++bin) {
        const uint32_t count = histogram_[static_cast<size_t>(bin)];
        if (count == 0)
            continue;
        const bool clipped = bin == 0 || bin == 255;
        const int bar = clipped ? height() : std::max(1, static_cast<int>(int64_t{height()} * std::min(count, tallest) / tallest));
        painter.fillRect(bin, height() - bar, 1, bar, clipped ? kClippedColour : kBarColour);
    }
}

TMeasurementPanel::TMeasurementPanel(QWidget* parent)
    : QWidget(parent), histogram_(new THistogramView(this)), figures_(new QLabel(this)), clipping_(new QLabel(this))
{
    setObjectName(QStringLiteral("MeasurementPanel"));
    // Zoom and dragging reach the view beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kBackground);
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(2);
    layout->addWidget(histogram_);
    layout->addWidget(figures_);
    layout->addWidget(clipping_);
    figures_->setObjectName(QStringLiteral("MeasurementFigures"));
    clipping_->setObjectName(QStringLiteral("MeasurementClipping"));
    ShowNoMeasurement();
    adjustSize();
}

void TMeasurementPanel::ShowMeasurement(const FrameMeasurement& measurement)
{
    histogram_->SetHistogram(&measurement.histogram);
    figures_->setText(tr("Sharpness %1   Mean %2")
                          .arg(QString::number(measurement.sharpness, 'f', 1), QString::number(measurement.mean, 'f', 1)));
    clipping_->setText(tr("Clipped: %1% dark, %2% bright")
                           .arg(Percent(measurement.clippedLow), Percent(measurement.clippedHigh)));
    clippingWarned_ = measurement.clippedLow > 0 || measurement.clippedHigh > 0;
    QPalette colours = clipping_->palette();
    colours.setColor(QPalette::WindowText, clippingWarned_ ? kClippedColour : QColor(Qt::white));
    clipping_->setPalette(colours);
}

void TMeasurementPanel::ShowNoMeasurement()
{
    histogram_->SetHistogram(nullptr);
    figures_->setText(tr("No picture measured yet"));
    clipping_->setText(QString());
    clippingWarned_ = false;
}

QString TMeasurementPanel::FigureText() const
{
    return figures_->text();
}

QString TMeasurementPanel::ClippingText() const
{
    return clipping_->text();
}

} // namespace lensorva
