// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/device_settings.h"

#include <memory>

namespace lensorva::v4l2 {

class Device;
class IIo;

// The settings dialog's view of one V4L2 node: one open file for its life, with
// control events subscribed, so values the camera changes itself (exposure under
// auto exposure, the inactive flag after an auto switch) reach the dialog.
class DeviceSettings final : public IDeviceSettings {
public:
    DeviceSettings(std::shared_ptr<IIo> io, std::unique_ptr<Device> device);
    ~DeviceSettings() override;

    std::vector<DeviceControlInfo> Controls() override;
    ControlWriteResult Set(unsigned id, long long value) override;
    std::vector<DeviceControlInfo> TakeChanges() override;

private:
    std::shared_ptr<IIo> FIo; // outlives the device, which closes through it
    std::unique_ptr<Device> FDevice;
};

// The text shown for a refused control write: the system's text and, for the
// refusals uvcvideo gives, what they mean.
std::string ControlWriteErrorText(int error);

} // namespace lensorva::v4l2
