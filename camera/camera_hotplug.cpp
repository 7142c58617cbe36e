// SPDX-License-Identifier: GPL-3.0-or-later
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

// CreateMonitor can fail in two ways, by throwing or by returning null, and both end in the same
// failure log, after which DeviceMonitor() returns null. Both monitor signals feed WMDeviceChange
// with the platform's event codes, so one handler serves arrivals and removals.
void CameraController::RegisterUSBNotification()
{
    try {
        FDevNotifyHandle = FBackend.CreateMonitor();
    } catch (const std::exception&) {
        FDevNotifyHandle.reset();
    }
    if (!FDevNotifyHandle) {
        FLog.AddLog(QStringLiteral("System: RegisterDeviceNotification failed."));
        return;
    }
    // The controller is passed as the connection's context, so Qt drops the connection when either
    // the monitor or the controller is destroyed.
    connect(FDevNotifyHandle.get(), &IDeviceMonitor::DeviceArrived, this,
            [this] { WMDeviceChange(DBT_DEVICEARRIVAL); });
    connect(FDevNotifyHandle.get(), &IDeviceMonitor::DeviceRemoved, this,
            [this] { WMDeviceChange(DBT_DEVICEREMOVECOMPLETE); });
    FLog.AddLog(QStringLiteral("System: USB Monitoring registered."));
}

// Any code other than arrival or removal is ignored. Once FClosed is set, both events are only
// logged.
void CameraController::WMDeviceChange(unsigned EventCode)
{
    if (EventCode == DBT_DEVICEARRIVAL) {
        FLog.AddLog(QStringLiteral("USB Event: Device Plugged In (DBT_DEVICEARRIVAL)"));
        FLog.AddLog(QStringLiteral("Scheduling re-scan in 2 seconds..."));
        if (FClosed)
            return; // a closed window restarts nothing
        // The scheduler is created on the first arrival. It is never re-created after closing,
        // because the FClosed check above returns first.
        if (!FArrivals)
            FArrivals = std::make_unique<ArrivalScheduler>([this] { RescanAfterArrival(); });
        // A negative configured delay is clamped to zero: -500 becomes 0 ms.
        FArrivals->Schedule(std::chrono::milliseconds(std::max(0, FDelays.arrivalRescanMs)));
    } else if (EventCode == DBT_DEVICEREMOVECOMPLETE) {
        FLog.AddLog(QStringLiteral("USB Event: Device Removed (DBT_DEVICEREMOVECOMPLETE). No action taken."));
        if (!FClosed)
            RefreshAfterRemoval();
    }
}

// Capture is stopped before re-listing so the stream lets go of the device. LoadSettings then
// restores the session against the new list. Errors are logged rather than thrown out of the
// scheduler's callback.
void CameraController::RescanAfterArrival()
{
    try {
        if (FCapture.Capturing())
            FCapture.Stop();
        Action_EnumExecute();
        FSession.LoadSettings();
    } catch (const std::exception& error) {
        FLog.AddLog(QStringLiteral("Re-scan failed: ") + QString::fromLocal8Bit(error.what()));
    }
}

void CameraController::RefreshAfterRemoval()
{
    try {
        // Both ids are read before EnumerateCameras replaces the list. The camera is then found
        // again by id, not by position. Example: the selected camera was at 2 and the camera at 0
        // was unplugged, so it is now at 1.
        const std::string selected = SelectedId();
        const std::string bound = FControls.BoundCameraId();
        EnumerateCameras();
        {
            // With signals blocked, the new selection raises no change, so no camera switch or
            // capture restart follows.
            const QSignalBlocker blocker(FCbCamera);
            FCbCamera.setCurrentIndex(PositionOf(selected));
        }
        if (FCbCamera.currentIndex() < 0)
            FMissingId = selected; // selected again when it comes back
        if (FCbCamera.currentIndex() < 0)
            FLbDetail.clear(); // the formats of a camera that is gone
        if (!bound.empty())
            FControls.CameraMoved(PositionOf(bound));
    } catch (const std::exception& error) {
        FLog.AddLog(QStringLiteral("Re-scan failed: ") + QString::fromLocal8Bit(error.what()));
    }
}

void CameraController::CloseDeviceNotification()
{
    // The flag is set first so an event delivered while closing starts nothing. Resetting the
    // monitor also ends its connections.
    FClosed = true;
    FDevNotifyHandle.reset();
    // Re-scans still waiting would restart capture in a closing window: drop them.
    FArrivals.reset();
}

} // namespace lensorva
