// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/v4l2/v4l2_device_settings.h"

#include "platform/v4l2/v4l2_controls.h"
#include "platform/v4l2/v4l2_device.h"
#include "platform/v4l2/v4l2_io.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <linux/videodev2.h>
#include <map>

namespace lensorva::v4l2 {

// Starts from strerror's text and appends a meaning only for EACCES, EBUSY and ENODEV; any other
// code, the ERANGE from Set included, gets the system text alone.
std::string ControlWriteErrorText(int error)
{
    std::string text = std::strerror(error);
    if (error == EACCES)
        text += " (inactive: its automatic mode is on)";
    else if (error == EBUSY)
        text += " (the camera is busy)";
    else if (error == ENODEV)
        text += " (the camera is gone)";
    return text;
}

// Subscribes each control that is neither a class header nor disabled, one call apiece; the result
// of SubscribeControl is ignored, so a refused subscription just leaves that control without
// events.
DeviceSettings::DeviceSettings(std::shared_ptr<IIo> io, std::unique_ptr<Device> device)
    : FIo(std::move(io)), FDevice(std::move(device))
{
    // One subscription per control (uvcvideo refuses id 0 for "all").
    for (const Device::Control& control : FDevice->Controls())
        if (control.type != V4L2_CTRL_TYPE_CTRL_CLASS && !(control.flags & V4L2_CTRL_FLAG_DISABLED))
            FDevice->SubscribeControl(control.id);
}

DeviceSettings::~DeviceSettings() = default;

std::vector<DeviceControlInfo> DeviceSettings::Controls()
{
    return ListDeviceControls(*FDevice);
}

ControlWriteResult DeviceSettings::Set(unsigned id, long long value)
{
    // Values outside int32_t are refused here with ERANGE instead of being truncated by the cast
    // below.
    if (value < INT32_MIN || value > INT32_MAX)
        return {false, ControlWriteErrorText(ERANGE)};
    if (FDevice->SetControlValue(id, static_cast<int32_t>(value)))
        return true;
    // errno is read straight after the failed write, before any other call can change it.
    return {false, ControlWriteErrorText(errno)};
}

std::vector<DeviceControlInfo> DeviceSettings::TakeChanges()
{
    // Events keep one slot per control holding its latest state: read them all.
    std::map<unsigned, DeviceControlInfo> latest;
    // Draining is capped at 4096 events, so a node that keeps raising events cannot hold this loop
    // without end.
    for (int read = 0; read < 4096; ++read) {
        const auto event = FDevice->NextControlEvent();
        if (!event)
            break;
        // Several events for one id collapse into one entry and the last one read wins; only id,
        // value and the two flags are filled, and the map hands the changes back in ascending id
        // order.
        DeviceControlInfo& info = latest[event->id];
        info.id = event->id;
        info.value = event->value;
        info.inactive = (event->flags & V4L2_CTRL_FLAG_INACTIVE) != 0;
        // A grabbed control cannot be written at the moment, so it is reported as read-only as
        // well.
        info.readOnly = (event->flags & (V4L2_CTRL_FLAG_READ_ONLY | V4L2_CTRL_FLAG_GRABBED)) != 0;
    }
    std::vector<DeviceControlInfo> changes;
    for (auto& [id, info] : latest)
        changes.push_back(std::move(info));
    return changes;
}

} // namespace lensorva::v4l2
