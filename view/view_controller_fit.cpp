// SPDX-License-Identifier: GPL-3.0-or-later
// Fitting the picture to the view, the zoom's read-out, and the view on the whole screen.
#include "platform/ini_file.h"
#include "processing/frame_timing.h"
#include "view/view_controller.h"
#include "view/view_image.h"
#include "view/zoom.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QScrollArea>
#include <QScrollBar>

namespace lensorva {

namespace {

const QString kViewSection = QStringLiteral("View");
const QString kFitKey = QStringLiteral("Fit");

} // namespace

void ViewController::LoadViewSettings(const QString& settingsFile)
{
    FSettingsFile = settingsFile;
    const IniFile settings = IniFile::Load(FSettingsFile).value_or(IniFile{});
    const bool fit = settings.ReadInteger(kViewSection, kFitKey, 0) == 1;
    FFitting = fit;
    FFitAction->setChecked(fit);
    SetFittedLayout(fit);
    ApplyFit();
}

void ViewController::SetZoomReadout(QAbstractButton& readout)
{
    FZoomReadout = &readout;
    readout.setToolTip(tr("Zoom; click to fit the picture to the window or show it as before (F)"));
    connect(&readout, &QAbstractButton::clicked, this, [this] {
        // On the whole screen the picture is fitted already; the window's choice waits.
        if (!FWindowed)
            SetFit(!FFitting);
    });
    ShowZoom();
}

void ViewController::SetFit(bool fit)
{
    FFitAction->setChecked(fit);
    if (fit == FFitting)
        return;
    FFitting = fit;
    SetFittedLayout(fit);
    if (!FWindowed)
        SaveFitChoice();
    if (fit) {
        ApplyFit();
        return;
    }
    // Fitting ends at the fitted factor: the operator zooms on from what was seen.
    ShowZoom();
}

void ViewController::EndFit()
{
    if (!FFitting)
        return;
    FFitting = false;
    SetFittedLayout(false);
    if (!FWindowed) {
        FFitAction->setChecked(false);
        SaveFitChoice();
    }
}

void ViewController::SetFittedLayout(bool fitted)
{
    // A fitted picture never needs scrolling, and sits in the middle of the view.
    const Qt::ScrollBarPolicy bars = fitted ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    FBox.setHorizontalScrollBarPolicy(bars);
    FBox.setVerticalScrollBarPolicy(bars);
    FBox.setAlignment(fitted ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
}

void ViewController::ApplyFit()
{
    const QSize frame = FImage.FrameSize();
    if (FFitting && !frame.isEmpty()) {
        const double fitted = FitZoom(frame, FBox.viewport()->size());
        if (fitted > 0) {
            FZoomFactor = fitted;
            const QSize size = ZoomedSize(frame.width(), frame.height(), FZoomFactor);
            if (FImage.size() != size)
                FImage.resize(size);
        }
    }
    ShowZoom();
}

void ViewController::ShowZoom()
{
    if (!FZoomReadout)
        return;
    const int percent = ZoomPercent(FZoomFactor);
    const QString text = FFitting ? tr("Fit %1 %").arg(percent) : tr("%1 %").arg(percent);
    if (FZoomReadout->text() != text)
        FZoomReadout->setText(text);
}

void ViewController::SaveFitChoice() const
{
    // Saved at once, like the other menu choices: it holds at the next start even after a crash.
    if (FSettingsFile.isEmpty() || !QDir().mkpath(QFileInfo(FSettingsFile).path()))
        return;
    if (std::optional<IniFile> ini = IniFile::Load(FSettingsFile)) {
        ini->WriteInteger(kViewSection, kFitKey, FFitting ? 1 : 0);
        ini->Save(FSettingsFile);
    }
}

void ViewController::SetFullScreen(bool onScreen)
{
    if (onScreen == FWindowed.has_value())
        return;
    if (onScreen) {
        FWindowed = TWindowedView{FZoomFactor, FFitting,
                                  QPoint(FBox.horizontalScrollBar()->value(), FBox.verticalScrollBar()->value()),
                                  FBox.palette()};
        // The picture alone: black around it, nothing of the window's colours.
        QPalette black = FBox.palette();
        black.setColor(QPalette::Window, Qt::black);
        FBox.setPalette(black);
        FBox.viewport()->setAutoFillBackground(true);
        FFitting = true;
        SetFittedLayout(true);
        ApplyFit();
        return;
    }
    const TWindowedView windowed = *FWindowed;
    FWindowed.reset();
    FBox.setPalette(windowed.palette);
    FFitting = windowed.fitting;
    FFitAction->setChecked(FFitting);
    SetFittedLayout(FFitting);
    FZoomFactor = windowed.zoom;
    const QSize frame = FImage.FrameSize();
    if (!frame.isEmpty())
        FImage.resize(ZoomedSize(frame.width(), frame.height(), FZoomFactor));
    ApplyFit();
    FBox.horizontalScrollBar()->setValue(windowed.scroll.x());
    FBox.verticalScrollBar()->setValue(windowed.scroll.y());
}

bool ViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == FBox.viewport() && FFitting)
        ApplyFit();
    return QObject::eventFilter(watched, event);
}

} // namespace lensorva
