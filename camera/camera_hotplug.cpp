// Camera arrival and removal: the camera controller's re-scan.
#include "camera/camera_controller.h"

#include "camera/arrival_scheduler.h"
#include "camera/bound_controls.h"
#include "camera/camera_combo_box.h"
#include "camera/capture_control.h"
#include "camera/format_list_box.h"
#include "platform/camera_backend.h"
#include "platform/device_monitor.h"
#include "platform/log_sink.h"

#include <algorithm>

namespace lensorva {

void CameraController::RegisterUSBNotification()
{
    try {
        FDevNotifyHandle = backend_.createMonitor();
    } catch (const std::exception&) {
        FDevNotifyHandle.reset();
    }
    if (!FDevNotifyHandle) {
        log_.AddLog(QStringLiteral("System: RegisterDeviceNotification failed."));
        return;
    }
    connect(FDevNotifyHandle.get(), &IDeviceMonitor::deviceArrived, this,
            [this] { WMDeviceChange(DBT_DEVICEARRIVAL); });
    connect(FDevNotifyHandle.get(), &IDeviceMonitor::deviceRemoved, this,
            [this] { WMDeviceChange(DBT_DEVICEREMOVECOMPLETE); });
    log_.AddLog(QStringLiteral("System: USB Monitoring registered."));
}

void CameraController::WMDeviceChange(unsigned EventCode)
{
    if (EventCode == DBT_DEVICEARRIVAL) {
        log_.AddLog(QStringLiteral("USB Event: Device Plugged In (DBT_DEVICEARRIVAL)"));
        log_.AddLog(QStringLiteral("Scheduling re-scan in 2 seconds..."));
        if (closed_)
            return; // a closed window restarts nothing
        if (!FArrivals)
            FArrivals = std::make_unique<ArrivalScheduler>([this] { RescanAfterArrival(); });
        FArrivals->Schedule(std::chrono::milliseconds(std::max(0, delays_.arrivalRescanMs)));
    } else if (EventCode == DBT_DEVICEREMOVECOMPLETE) {
        log_.AddLog(QStringLiteral("USB Event: Device Removed (DBT_DEVICEREMOVECOMPLETE). No action taken."));
        if (!closed_)
            RefreshAfterRemoval();
    }
}

void CameraController::RescanAfterArrival()
{
    try {
        if (capture_.Capturing())
            capture_.Stop();
        Action_EnumExecute();
        session_.LoadSettings();
    } catch (const std::exception& error) {
        log_.AddLog(QStringLiteral("Re-scan failed: ") + QString::fromLocal8Bit(error.what()));
    }
}

void CameraController::RefreshAfterRemoval()
{
    try {
        const std::string selected = selectedId_;
        const std::string bound = controls_.BoundCameraId();
        EnumerateCameras();
        {
            const QSignalBlocker blocker(cbCamera_);
            cbCamera_.setCurrentIndex(positionOf(selected));
        }
        selectedId_ = selected;
        if (cbCamera_.currentIndex() < 0)
            lbDetail_.clear(); // the formats of a camera that is gone
        if (!bound.empty())
            controls_.CameraMoved(positionOf(bound));
    } catch (const std::exception& error) {
        log_.AddLog(QStringLiteral("Re-scan failed: ") + QString::fromLocal8Bit(error.what()));
    }
}

void CameraController::CloseDeviceNotification()
{
    closed_ = true;
    FDevNotifyHandle.reset();
    // Re-scans still waiting would restart capture in a closing window: drop them.
    FArrivals.reset();
}

} // namespace lensorva
