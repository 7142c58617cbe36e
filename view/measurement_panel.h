#pragma once

#include "processing/frame_measurement.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace lensorva {

// The histogram of the picture's luminance.
class THistogramView : public QWidget {
    Q_OBJECT
public:
    explicit THistogramView(QWidget* parent = nullptr);
    void SetHistogram(const std::array<uint32_t, 256>* histogram);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<uint32_t, 256> histogram_{};
    bool shown_ = false;
};

// The exposure and focus read-out over the view's corner: the luminance histogram
// with the clipped ends in red, the clipping fractions and the sharpness.
class TMeasurementPanel : public QWidget {
    Q_OBJECT
public:
    explicit TMeasurementPanel(QWidget* parent = nullptr);

    void ShowMeasurement(const FrameMeasurement& measurement);
    // No measurement yet (capture stopped, panel just opened).
    void ShowNoMeasurement();

    QString FigureText() const;   // sharpness and mean
    QString ClippingText() const;
    // True while the clipping line is shown as a warning.
    bool ClippingWarned() const { return clippingWarned_; }

private:
    THistogramView* histogram_;
    QLabel* figures_;
    QLabel* clipping_;
    bool clippingWarned_ = false;
};

} // namespace lensorva
