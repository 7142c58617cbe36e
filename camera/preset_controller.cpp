#include "camera/preset_controller.h"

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

PresetController::PresetController(const QAction& toggle, ControlPanelController& panel, ILogSink& log,
                                   PresetHooks hooks, QObject* parent)
    : QObject(parent), FToggle(toggle), FPanel(panel), FLog(log), FHooks(std::move(hooks))
{
    setObjectName(QStringLiteral("PresetController"));
}

void PresetController::Run()
{
    RunReportingErrors(FLog, [this] {
        if (FToggle.isChecked())
            Apply();
        else
            SwitchOff();
    });
}

void PresetController::SwitchOff()
{
    FHooks.normalView();
    FPanel.ResetToDefault();
}

void PresetController::Apply()
{
    if (!FPanel.VideoProcAmp())
        return;
    const int camera = FHooks.findCamera(QString::fromLatin1(kPresetCameraName));
    if (camera >= 0 && camera != FHooks.selectedCamera()) {
        FHooks.switchCamera(camera);
        Pause(kPresetPauseMs);
        Pause(kPresetPauseMs);
        FHooks.startFormat(FHooks.findFormat(QString::fromLatin1(kPresetFormatItem)));
    }
    if (camera < 0) {
        FLog.AppendRawLog(QStringLiteral("Currently this feature only support Logitech Brio"));
        return;
    }
    FHooks.mirrorView();
    FLog.AppendRawLog(QStringLiteral("Bingo Logitech Brio found !! resolution idx_r->") +
                      QString::number(FHooks.findFormat(QString::fromLatin1(kPresetFormatItem))));
    FPanel.Rows().cameraControlSliders[kPresetFocusIndex]->setValue(kPresetFocusPosition);
}

void PresetController::Pause(int milliseconds)
{
    if (FHooks.pause)
        FHooks.pause(milliseconds);
    else
        QThread::msleep(static_cast<unsigned long>(std::max(0, milliseconds)));
    // Frame ticks and requests handed over by other threads run here, in the middle.
    QCoreApplication::processEvents();
}

} // namespace lensorva
