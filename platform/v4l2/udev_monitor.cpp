// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/v4l2/udev_monitor.h"

#include "platform/v4l2/v4l2_device.h"
#include "platform/v4l2/v4l2_io.h"

#include <QSocketNotifier>

#include <libudev.h>
#include <unistd.h>

namespace lensorva::v4l2 {

namespace {

bool HaveUdevDaemon()
{
    return access("/run/udev/control", F_OK) == 0;
}

// With a udev daemon, its events come after it has set up the device node (and
// its permissions); without one, only the kernel's own events exist.
const char* EventSource()
{
    return HaveUdevDaemon() ? "udev" : "kernel";
}

std::optional<bool> NodeCanCapture(const std::string& devnode)
{
    SystemIo io;
    const auto device = Device::Open(io, devnode);
    if (!device)
        return std::nullopt;
    const auto caps = device->QueryCapabilities();
    return caps ? std::optional<bool>(caps->videoCapture) : std::nullopt;
}

std::optional<std::string_view> Capabilities(udev_device* device)
{
    const char* value = udev_device_get_property_value(device, "ID_V4L_CAPABILITIES");
    return value ? std::optional<std::string_view>(value) : std::nullopt;
}

} // namespace

DeviceEvent ClassifyUdevAction(std::string_view action)
{
    if (action == "add")
        return DeviceEvent::Arrival;
    if (action == "remove")
        return DeviceEvent::Removal;
    return DeviceEvent::Other;
}

void UdevMonitor::UdevDeleter::operator()(udev* handle) const
{
    udev_unref(handle);
}

void UdevMonitor::MonitorDeleter::operator()(udev_monitor* handle) const
{
    udev_monitor_unref(handle);
}

std::unique_ptr<UdevMonitor> UdevMonitor::Create()
{
    std::unique_ptr<udev, UdevDeleter> context(udev_new());
    if (!context)
        return nullptr;
    std::unique_ptr<udev_monitor, MonitorDeleter> monitor(udev_monitor_new_from_netlink(context.get(), EventSource()));
    if (!monitor)
        return nullptr;
    if (udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), "video4linux", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor.get()) < 0 || udev_monitor_get_fd(monitor.get()) < 0)
        return nullptr;
    return std::unique_ptr<UdevMonitor>(new UdevMonitor(std::move(context), std::move(monitor)));
}

UdevMonitor::UdevMonitor(std::unique_ptr<udev, UdevDeleter> context,
                         std::unique_ptr<udev_monitor, MonitorDeleter> monitor)
    : FContext(std::move(context)), FMonitor(std::move(monitor)), FFilter(NodeCanCapture)
{
    // Without a udev daemon a removal carries no capabilities: remember which
    // present nodes do not capture so their removal is not counted.
    if (!HaveUdevDaemon()) {
        SystemIo io;
        for (const std::string& node : io.VideoNodes())
            FFilter.Known(node);
    }
    FNotifier = new QSocketNotifier(udev_monitor_get_fd(FMonitor.get()), QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &UdevMonitor::ReadEvents);
}

UdevMonitor::~UdevMonitor()
{
    // The notifier must let go of the socket before the monitor closes it.
    delete FNotifier;
}

void UdevMonitor::ReadEvents()
{
    // The socket is non-blocking: read until it has nothing more.
    while (udev_device* device = udev_monitor_receive_device(FMonitor.get())) {
        const char* action = udev_device_get_action(device);
        const char* node = udev_device_get_devnode(device);
        const std::string devnode = node ? node : "";
        const DeviceEvent event = ClassifyUdevAction(action ? action : "");
        bool counts = false;
        if (event == DeviceEvent::Arrival)
            counts = FFilter.Arrival(devnode, Capabilities(device));
        else if (event == DeviceEvent::Removal)
            counts = FFilter.Removal(devnode, Capabilities(device));
        udev_device_unref(device);
        if (counts && event == DeviceEvent::Arrival)
            emit DeviceArrived();
        else if (counts && event == DeviceEvent::Removal)
            emit DeviceRemoved();
    }
}

} // namespace lensorva::v4l2
