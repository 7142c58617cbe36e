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
const QString kRateKey = QStringLiteral("PerSecond");
constexpr int kDefaultPerSecond = 5;
constexpr int kMostPerSecond = 60;
// Where the panel sits in the view's corner.
constexpr int kPanelMargin = 6;

} // namespace

MeasurementsController::MeasurementsController(QMenu& imageMenu, QScrollArea& box, TViewImage& view,
                                               FrameLoop& frames, QString settingsFile, QObject* parent)
    : QObject(parent), frames_(frames), settingsFile_(std::move(settingsFile)),
      measurementsItem_(imageMenu.addAction(tr("Measurements"))),
      peakingItem_(imageMenu.addAction(tr("Focus peaking"))), panel_(new TMeasurementPanel(box.viewport())),
      overlay_(new TFocusPeakingOverlay(view))
{
    setObjectName(QStringLiteral("MeasurementsController"));
    measurementsItem_->setObjectName(QStringLiteral("Measurements1"));
    measurementsItem_->setCheckable(true);
    measurementsItem_->setToolTip(tr("Show the histogram, clipping and sharpness of the picture"));
    peakingItem_->setObjectName(QStringLiteral("FocusPeaking1"));
    peakingItem_->setCheckable(true);
    peakingItem_->setToolTip(tr("Mark sharp edges over the view (not in saved pictures)"));
    panel_->move(kPanelMargin, kPanelMargin);
    panel_->hide();
    overlay_->hide();

    const IniFile settings = IniFile::Load(settingsFile_).value_or(IniFile{});
    int perSecond = settings.ReadInteger(kSection, kRateKey, kDefaultPerSecond);
    if (perSecond < 1 || perSecond > kMostPerSecond)
        perSecond = kDefaultPerSecond;
    frames_.Analysis().SetInterval(std::chrono::milliseconds(1000 / perSecond));
    measurementsItem_->setChecked(settings.ReadInteger(kSection, kPanelKey, 0) == 1);
    peakingItem_->setChecked(settings.ReadInteger(kSection, kPeakingKey, 0) == 1);
    MeasurementsToggled(measurementsItem_->isChecked());
    FocusPeakingToggled(peakingItem_->isChecked());

    connect(measurementsItem_, &QAction::toggled, this, [this](bool shown) {
        MeasurementsToggled(shown);
        SaveChoice(kPanelKey, shown);
    });
    connect(peakingItem_, &QAction::toggled, this, [this](bool shown) {
        FocusPeakingToggled(shown);
        SaveChoice(kPeakingKey, shown);
    });
    frames_.OnFrameAnalysed([this](FrameAnalysis& analysis) { FrameAnalysed(analysis); });
}

MeasurementsController::~MeasurementsController()
{
    frames_.OnFrameAnalysed(nullptr);
}

uint64_t MeasurementsController::RequestMeasurement()
{
    return frames_.Analysis().RequestMeasurement();
}

std::optional<FrameMeasurement> MeasurementsController::MeasurementFor(uint64_t ticket) const
{
    if (!newest_ || newestAnswers_ < ticket)
        return std::nullopt;
    return newest_;
}

void MeasurementsController::FrameAnalysed(FrameAnalysis& analysis)
{
    if (analysis.measured) {
        newest_ = analysis.measurement;
        newestAnswers_ = analysis.answers;
        if (measurementsItem_->isChecked())
            panel_->ShowMeasurement(analysis.measurement);
    }
    if (analysis.peakingWritten && peakingItem_->isChecked())
        overlay_->SwapMarks(analysis.peaking);
}

void MeasurementsController::MeasurementsToggled(bool shown)
{
    frames_.Analysis().SetMeasuring(shown);
    if (!shown) {
        panel_->hide();
        return;
    }
    if (newest_)
        panel_->ShowMeasurement(*newest_);
    else
        panel_->ShowNoMeasurement();
    panel_->show();
    panel_->raise();
}

void MeasurementsController::FocusPeakingToggled(bool shown)
{
    frames_.Analysis().SetFocusPeaking(shown);
    overlay_->setVisible(shown);
    if (shown)
        overlay_->raise();
    else
        overlay_->ClearMarks();
}

void MeasurementsController::SaveChoice(const QString& key, bool on) const
{
    // Saved at once, like the other menu choices: it holds at the next start even after a crash.
    if (!QDir().mkpath(QFileInfo(settingsFile_).path()))
        return;
    if (std::optional<IniFile> ini = IniFile::Load(settingsFile_)) {
        ini->WriteInteger(kSection, key, on ? 1 : 0);
        ini->Save(settingsFile_);
    }
}

} // namespace lensorva
