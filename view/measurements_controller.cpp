// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/measurements_controller.h"

#include "platform/ini_file.h"
#include "processing/frame_analysis.h"
#include "processing/frame_loop.h"
#include "view/focus_peaking_overlay.h"
#include "view/measurement_panel.h"
#include "view/view_image.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QScrollArea>

#include <chrono>

namespace lensorva {

namespace {

const QString kSection = QStringLiteral("Measurements");
const QString kPanelKey = QStringLiteral("Panel");
const QString kPeakingKey = QStringLiteral("FocusPeaking");
// Analyses per second; a stored value outside 1 to 60 falls back to the default.
const QString kRateKey = QStringLiteral("PerSecond");
constexpr int kDefaultPerSecond = 5;
constexpr int kMostPerSecond = 60;
// Where the panel sits in the view's corner.
constexpr int kPanelMargin = 6;

} // namespace

// The panel is a child of the viewport, so it stays in the corner of the visible area while the
// picture scrolls; the overlay is a child of the view and scrolls and zooms with it.
MeasurementsController::MeasurementsController(QMenu& imageMenu, QScrollArea& box, TViewImage& view, FrameLoop& frames,
                                               QString settingsFile, QObject* parent)
    : QObject(parent), FFrames(frames), FSettingsFile(std::move(settingsFile)),
      FMeasurementsItem(imageMenu.addAction(tr("Measurements"))),
      FPeakingItem(imageMenu.addAction(tr("Focus peaking"))), FPanel(new TMeasurementPanel(box.viewport())),
      FOverlay(new TFocusPeakingOverlay(view))
{
    setObjectName(QStringLiteral("MeasurementsController"));
    FMeasurementsItem->setObjectName(QStringLiteral("Measurements1"));
    FMeasurementsItem->setCheckable(true);
    FMeasurementsItem->setToolTip(tr("Show the histogram, clipping and sharpness of the picture"));
    FPeakingItem->setObjectName(QStringLiteral("FocusPeaking1"));
    FPeakingItem->setCheckable(true);
    FPeakingItem->setToolTip(tr("Mark sharp edges over the view (not in saved pictures)"));
    FPanel->move(kPanelMargin, kPanelMargin);
    FPanel->hide();
    FOverlay->hide();

    // A missing or unreadable file gives an empty IniFile, so every default applies.
    const IniFile settings = IniFile::Load(FSettingsFile).value_or(IniFile{});
    int perSecond = settings.ReadInteger(kSection, kRateKey, kDefaultPerSecond);
    // An out-of-range value, 0 for instance, falls back to 5 and so never divides by zero below.
    if (perSecond < 1 || perSecond > kMostPerSecond)
        perSecond = kDefaultPerSecond;
    // Integer milliseconds: 5 per second gives 200 ms, 60 gives 16 ms.
    FFrames.Analysis().SetInterval(std::chrono::milliseconds(1000 / perSecond));
    // Only a stored 1 turns an item on; any other value leaves it off.
    FMeasurementsItem->setChecked(settings.ReadInteger(kSection, kPanelKey, 0) == 1);
    FPeakingItem->setChecked(settings.ReadInteger(kSection, kPeakingKey, 0) == 1);
    // Applied directly because the toggled handlers are connected only below; setChecked does not
    // reach them, so loading writes nothing back.
    MeasurementsToggled(FMeasurementsItem->isChecked());
    FocusPeakingToggled(FPeakingItem->isChecked());

    connect(FMeasurementsItem, &QAction::toggled, this, [this](bool shown) {
        MeasurementsToggled(shown);
        SaveChoice(kPanelKey, shown);
    });
    connect(FPeakingItem, &QAction::toggled, this, [this](bool shown) {
        FocusPeakingToggled(shown);
        SaveChoice(kPeakingKey, shown);
    });
    // The destructor clears this callback, so the frame loop no longer calls into a destroyed
    // controller.
    FFrames.OnFrameAnalysed([this](FrameAnalysis& analysis) { FrameAnalysed(analysis); });
}

MeasurementsController::~MeasurementsController()
{
    FFrames.OnFrameAnalysed(nullptr);
}

uint64_t MeasurementsController::RequestMeasurement()
{
    return FFrames.Analysis().RequestMeasurement();
}

std::optional<FrameMeasurement> MeasurementsController::MeasurementFor(uint64_t ticket) const
{
    // The newest measurement answers tickets up to FNewestAnswers: with FNewestAnswers 6, ticket 7
    // gets nothing yet and ticket 6 or lower gets the measurement.
    if (!FNewest || FNewestAnswers < ticket)
        return std::nullopt;
    return FNewest;
}

void MeasurementsController::FrameAnalysed(FrameAnalysis& analysis)
{
    if (analysis.measured) {
        // Kept even while the panel is hidden, for MeasurementFor and for showing the panel again.
        FNewest = analysis.measurement;
        FNewestAnswers = analysis.answers;
        if (FMeasurementsItem->isChecked())
            FPanel->ShowMeasurement(analysis.measurement);
    }
    // SwapMarks hands the overlay's previous marks back in analysis.peaking, so their storage is
    // reused for the next frame.
    if (analysis.peakingWritten && FPeakingItem->isChecked())
        FOverlay->SwapMarks(analysis.peaking);
}

void MeasurementsController::MeasurementsToggled(bool shown)
{
    // Measuring follows the panel; opening it shows the newest measurement at once, if there is
    // one.
    FFrames.Analysis().SetMeasuring(shown);
    if (!shown) {
        FPanel->hide();
        return;
    }
    if (FNewest)
        FPanel->ShowMeasurement(*FNewest);
    else
        FPanel->ShowNoMeasurement();
    FPanel->show();
    // Raised so it stays above the view's other children.
    FPanel->raise();
}

void MeasurementsController::FocusPeakingToggled(bool shown)
{
    FFrames.Analysis().SetFocusPeaking(shown);
    FOverlay->setVisible(shown);
    if (shown)
        FOverlay->raise();
    else
        FOverlay->ClearMarks();
}

void MeasurementsController::SaveChoice(const QString& key, bool on) const
{
    // Saved at once, like the other menu choices: it holds at the next start even after a crash.
    if (!QDir().mkpath(QFileInfo(FSettingsFile).path()))
        return;
    // Loads the whole file and changes one key, so the file's other settings are kept; if the file
    // cannot be loaded, nothing is written.
    if (std::optional<IniFile> ini = IniFile::Load(FSettingsFile)) {
        ini->WriteInteger(kSection, key, on ? 1 : 0);
        ini->Save(FSettingsFile);
    }
}

} // namespace lensorva
