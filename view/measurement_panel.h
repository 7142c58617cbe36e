// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "processing/frame_measurement.h"

#include <QImage>
#include <QString>
#include <QWidget>

namespace lensorva {

// The exposure and focus read-out over the view's corner: the luminance histogram
// with the clipped ends in red, the clipping fractions (red when there are any), the
// sharpness and the mean. Drawn when a measurement arrives (a few times a second) and
// copied on each repaint, as the panel lies over a view that repaints with every frame.
class TMeasurementPanel : public QWidget {
    Q_OBJECT
public:
    explicit TMeasurementPanel(QWidget* parent = nullptr);

    void ShowMeasurement(const FrameMeasurement& measurement);
    // No measurement yet (the panel was just opened).
    void ShowNoMeasurement();

    QString FigureText() const { return FFigures; } // sharpness and mean
    QString ClippingText() const { return FClipping; }
    // True while the clipping line is shown as a warning.
    bool ClippingWarned() const { return FClippingWarned; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Draw(const FrameMeasurement* measurement);

    QString FFigures;
    QString FClipping;
    bool FClippingWarned = false;
    QImage FDrawn;
};

} // namespace lensorva
