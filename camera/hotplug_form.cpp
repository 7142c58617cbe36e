// Camera arrival and removal.
#include "app/Unit1.h"

#include "camera/arrival_scheduler.h"
#include "camera/capture_controller.h"
#include "platform/device_monitor.h"

namespace lensorva {

void TForm1::RegisterUSBNotification()
{
    try {
        // A throw and a null monitor both end in the failure log below.
        FDevNotifyHandle = FBackend->createMonitor();
    } catch (const std::exception&) {
        FDevNotifyHandle.reset();
    }
    if (!FDevNotifyHandle) {
        AddLog(QStringLiteral("System: RegisterDeviceNotification failed."));
        return;
    }
    connect(FDevNotifyHandle.get(), &IDeviceMonitor::deviceArrived, this,
            [this] { WMDeviceChange(DBT_DEVICEARRIVAL); });
    connect(FDevNotifyHandle.get(), &IDeviceMonitor::deviceRemoved, this,
            [this] { WMDeviceChange(DBT_DEVICEREMOVECOMPLETE); });
    AddLog(QStringLiteral("System: USB Monitoring registered."));
}

void TForm1::WMDeviceChange(unsigned EventCode)
{
    if (EventCode == DBT_DEVICEARRIVAL) {
        AddLog(QStringLiteral("USB Event: Device Plugged In (DBT_DEVICEARRIVAL)"));
        AddLog(QStringLiteral("Scheduling re-scan in 2 seconds..."));
        // The arrival is logged even when the window is closed.
        if (FClosed)
            return; // a closed window restarts nothing
        // The scheduler is made on the first arrival. A negative configured delay is clamped to 0.
        if (!FArrivals)
            FArrivals = std::make_unique<ArrivalScheduler>([this] { RescanAfterArrival(); });
        FArrivals->Schedule(std::chrono::milliseconds(std::max(0, FOptions.ArrivalRescanDelayMs)));
    } else if (EventCode == DBT_DEVICEREMOVECOMPLETE) {
        AddLog(QStringLiteral("USB Event: Device Removed (DBT_DEVICEREMOVECOMPLETE). No action taken."));
    }
}

void TForm1::RescanAfterArrival()
{
    try {
        // Capture is stopped before the cameras are listed again, and settings are reloaded only
        // after the new list exists. Exceptions are logged, not passed on.
        if (FCaptureCtl->Capturing())
            btnStopClick(nullptr);
        Action_EnumExecute(nullptr);
        LoadSettings();
    } catch (const std::exception& error) {
        AddLog(QStringLiteral("Re-scan failed: ") + QString::fromLocal8Bit(error.what()));
    }
}

void TForm1::CloseDeviceNotification()
{
    // The monitor goes first, so no new arrival can schedule anything while the scheduler is
    // dropped.
    FDevNotifyHandle.reset();
    // Re-scans still waiting would restart capture in a closing window: drop them.
    FArrivals.reset();
}

} // namespace lensorva
