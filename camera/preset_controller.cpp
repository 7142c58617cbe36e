// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera/preset_controller.h"

#include "camera/camera_choice.h"
#include "camera/control_panel_controller.h"
#include "camera/preset.h"
#include "platform/log_sink.h"
#include "platform/reported_errors.h"

#include <QAction>
#include <QCoreApplication>
#include <QSlider>
#include <QThread>

#include <algorithm>

namespace lensorva {

// References are kept, so every collaborator must outlive the controller; an empty pause runner
// makes Pause sleep.
PresetController::PresetController(const QAction& toggle, ControlPanelController& panel, ILogSink& log,
                                   const ICameraChoice& choice, ICameraSwitch& cameras, IPresetView& view,
                                   PauseRunner pause, QObject* parent)
    : QObject(parent), FToggle(toggle), FPanel(panel), FLog(log), FChoice(choice), FCameras(cameras), FView(view),
      FPause(std::move(pause))
{
    setObjectName(QStringLiteral("PresetController"));
}

void PresetController::Run()
{
    // The toggle's checked state at the moment of the call decides between applying and switching
    // off.
    RunReportingErrors(FLog, [this] {
        if (FToggle.isChecked())
            Apply();
        else
            SwitchOff();
    });
}

void PresetController::SwitchOff()
{
    FView.NormalView();
    // The view is restored before the controls are reset.
    FPanel.ResetToDefault();
}

void PresetController::Apply()
{
    // Without a VideoProcAmp group in the panel nothing is done.
    if (!FPanel.VideoProcAmp())
        return;
    const int camera = FChoice.FindCamera(QString::fromLatin1(kPresetCameraName));
    // Camera and format change only when the camera is found and not already selected; the format
    // is started after two pauses, 2000 ms in all.
    if (camera >= 0 && camera != FChoice.SelectedCamera()) {
        FCameras.SwitchCamera(camera);
        Pause(kPresetPauseMs);
        Pause(kPresetPauseMs);
        FCameras.StartFormat(FChoice.FindFormat(QString::fromLatin1(kPresetFormatItem)));
    }
    // An unknown camera is logged and the view and focus stay untouched.
    if (camera < 0) {
        FLog.AppendRawLog(QStringLiteral("Currently this feature only support Logitech Brio"));
        return;
    }
    FView.MirrorView();
    FLog.AppendRawLog(QStringLiteral("Bingo Logitech Brio found !! resolution idx_r->") +
                      QString::number(FChoice.FindFormat(QString::fromLatin1(kPresetFormatItem))));
    FPanel.Rows().cameraControlSliders[kPresetFocusIndex]->setValue(kPresetFocusPosition);
}

void PresetController::Pause(int milliseconds)
{
    // A negative duration is clamped to 0 before sleeping.
    if (FPause)
        FPause(milliseconds);
    else
        QThread::msleep(static_cast<unsigned long>(std::max(0, milliseconds)));
    // Frame ticks and requests handed over by other threads run here, in the middle.
    QCoreApplication::processEvents();
}

} // namespace lensorva
