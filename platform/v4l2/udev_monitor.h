// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/device_monitor.h"
#include "platform/v4l2/capture_interface_filter.h"

#include <memory>
#include <string_view>

struct udev;
struct udev_monitor;
class QSocketNotifier;

namespace lensorva::v4l2 {

// What a device event of the "video4linux" subsystem means to the window.
enum class DeviceEvent { Arrival, Removal, Other };
DeviceEvent ClassifyUdevAction(std::string_view action);

// Video device arrivals and removals from udev, read on the thread that made the
// monitor whenever its socket has an event waiting; only capture nodes count.
class UdevMonitor : public IDeviceMonitor {
    Q_OBJECT
public:
    // nullptr when no monitor can be opened.
    static std::unique_ptr<UdevMonitor> Create();
    ~UdevMonitor() override;

private:
    struct UdevDeleter {
        void operator()(udev* handle) const;
    };
    struct MonitorDeleter {
        void operator()(udev_monitor* handle) const;
    };

    UdevMonitor(std::unique_ptr<udev, UdevDeleter> context, std::unique_ptr<udev_monitor, MonitorDeleter> monitor);
    void ReadEvents();

    std::unique_ptr<udev, UdevDeleter> FContext;
    std::unique_ptr<udev_monitor, MonitorDeleter> FMonitor;
    CaptureInterfaceFilter FFilter;
    QSocketNotifier* FNotifier = nullptr;
};

} // namespace lensorva::v4l2
