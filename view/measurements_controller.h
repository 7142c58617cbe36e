// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "processing/frame_measurement.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

class QAction;
class QMenu;
class QScrollArea;

namespace lensorva {

class FrameLoop;
class TFocusPeakingOverlay;
class TMeasurementPanel;
class TViewImage;
struct FrameAnalysis;

// The exposure and focus read-outs: Image → "Measurements" shows a histogram panel
// over the view's corner, "Focus peaking" marks strong edges over the view. Frames are
// measured on the frame work's thread only while something wants it (the panel, or a
// request for the next frame's measurement); the newest measurement is kept here.
// Both choices and the measuring rate are kept in the settings file, section
// [Measurements]: Panel=0/1, FocusPeaking=0/1, PerSecond=N (default 5).
class MeasurementsController : public QObject {
    Q_OBJECT
public:
    // The two items go at the end of `imageMenu`; the panel sits in the corner of the
    // scroll area `box`, the marks over `view`. Reads its settings from `settingsFile`.
    MeasurementsController(QMenu& imageMenu, QScrollArea& box, TViewImage& view, FrameLoop& frames,
                           QString settingsFile, QObject* parent = nullptr);
    ~MeasurementsController() override;

    // Asks for a measurement of the next frame the frame work takes; returns the ticket
    // that MeasurementFor() answers.
    uint64_t RequestMeasurement();
    // The newest measurement when it answers `ticket` (made of a frame taken after the
    // request), else nothing yet.
    std::optional<FrameMeasurement> MeasurementFor(uint64_t ticket) const;
    const std::optional<FrameMeasurement>& Newest() const { return FNewest; }

    // A shown frame's analysis (GUI thread); the marks' storage goes back with it.
    void FrameAnalysed(FrameAnalysis& analysis);

    QAction* MeasurementsItem() const { return FMeasurementsItem; }
    QAction* FocusPeakingItem() const { return FPeakingItem; }
    TMeasurementPanel& Panel() const { return *FPanel; }
    TFocusPeakingOverlay& Overlay() const { return *FOverlay; }

private:
    void MeasurementsToggled(bool shown);
    void FocusPeakingToggled(bool shown);
    void SaveChoice(const QString& key, bool on) const;

    FrameLoop& FFrames;
    QString FSettingsFile;
    QAction* FMeasurementsItem;
    QAction* FPeakingItem;
    TMeasurementPanel* FPanel;      // a child of the scroll area
    TFocusPeakingOverlay* FOverlay; // a child of the view
    std::optional<FrameMeasurement> FNewest;
    uint64_t FNewestAnswers = 0;
};

} // namespace lensorva
