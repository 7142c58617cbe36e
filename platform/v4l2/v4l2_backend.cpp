#include "platform/v4l2/v4l2_backend.h"

#include "platform/camera_controls.h"
#include "platform/capture_stream.h"
#include "platform/device_monitor.h"
#include "platform/v4l2/udev_monitor.h"
#include "platform/v4l2/v4l2_device.h"

namespace lensorva::v4l2 {

Backend::Backend(std::shared_ptr<IIo> io) : io_(std::move(io)) {}

std::vector<Backend::Camera> Backend::cameras()
{
    std::vector<Camera> result;
    for (const std::string& node : io_->videoNodes()) {
        auto device = Device::open(*io_, node);
        if (!device)
            continue;
        const auto caps = device->queryCapabilities();
        if (!caps || !caps->videoCapture || caps->card.empty())
            continue;
        result.push_back({node, caps->card});
    }
    return result;
}

std::vector<std::string> Backend::cameraNames()
{
    std::vector<std::string> names;
    for (auto& camera : cameras())
        names.push_back(std::move(camera.name));
    return names;
}

std::unique_ptr<Device> Backend::openCamera(int index)
{
    if (index < 0)
        return nullptr;
    const auto list = cameras();
    if (static_cast<size_t>(index) >= list.size())
        return nullptr;
    return Device::open(*io_, list[static_cast<size_t>(index)].node);
}

std::vector<CameraFormat> Backend::formats(int index)
{
    auto device = openCamera(index);
    return device ? device->captureFormats() : std::vector<CameraFormat>{};
}

std::unique_ptr<ICaptureStream> Backend::openCapture(int)
{
    return nullptr;
}

CameraControlInterfaces Backend::controls(int)
{
    return {};
}

std::vector<DeviceControlInfo> Backend::deviceControls(int)
{
    return {};
}

bool Backend::setDeviceControl(int, unsigned, long long)
{
    return false;
}

std::unique_ptr<IDeviceMonitor> Backend::createMonitor()
{
    return UdevMonitor::Create();
}

} // namespace lensorva::v4l2
