#include "platform/v4l2/v4l2_backend.h"

#include "platform/camera_controls.h"
#include "platform/capture_stream.h"
#include "platform/device_monitor.h"
#include "platform/v4l2/device_identity.h"
#include "platform/device_settings.h"
#include "platform/v4l2/udev_monitor.h"
#include "platform/v4l2/v4l2_controls.h"
#include "platform/v4l2/v4l2_capture_stream.h"
#include "platform/v4l2/v4l2_device.h"
#include "platform/v4l2/v4l2_device_settings.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>

namespace lensorva::v4l2 {

namespace {

// The reason a capture node could not be opened, found by opening it once more:
// a node that opens fine is held by another program (V4L2 refuses the buffers).
std::string OpenFailureOf(IIo& io, const std::string& node)
{
    const int fd = io.open(node, O_RDWR | O_NONBLOCK);
    if (fd >= 0) {
        io.close(fd);
        return "busy";
    }
    const int error = errno;
    switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return "no longer present";
    case EACCES:
    case EPERM:
        return "permission denied";
    case EBUSY:
        return "busy";
    default:
        return std::strerror(error);
    }
}

} // namespace

Backend::Backend(std::shared_ptr<IIo> io) : io_(std::move(io)) {}

namespace {

// The log line for a node that exists but cannot be opened; nullopt for a node
// that went away while the list was read.
std::optional<std::string> openFailureText(const std::string& node, int error)
{
    if (error == ENOENT || error == ENODEV || error == ENXIO)
        return std::nullopt;
    std::string text = "Camera: " + node + " cannot be opened: " + std::strerror(error) + ".";
    if (error == EACCES || error == EPERM)
        text += " Add the user to the group 'video' (sudo usermod -aG video $USER), then log in again.";
    return text;
}

} // namespace

void Backend::Messages::add(std::string line)
{
    const std::lock_guard lock(mutex_);
    // A stream that keeps failing must not grow the queue without bound.
    if (lines_.size() < 100)
        lines_.push_back(std::move(line));
}

std::optional<std::string> Backend::Messages::take()
{
    const std::lock_guard lock(mutex_);
    if (lines_.empty())
        return std::nullopt;
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    return line;
}

std::optional<std::string> Backend::takeError()
{
    return messages_->take();
}

std::vector<Backend::Camera> Backend::cameras(bool report)
{
    std::vector<Camera> result;
    for (const std::string& node : io_->videoNodes()) {
        auto device = Device::open(*io_, node);
        if (!device) {
            const int error = errno;
            if (report)
                if (auto text = openFailureText(node, error))
                    messages_->add(std::move(*text));
            continue;
        }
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
    for (auto& camera : cameras(true))
        names.push_back(std::move(camera.name));
    return names;
}

std::optional<std::string> Backend::nodeOf(int index)
{
    if (index < 0)
        return std::nullopt;
    auto list = cameras();
    if (static_cast<size_t>(index) >= list.size())
        return std::nullopt;
    return std::move(list[static_cast<size_t>(index)].node);
}

std::unique_ptr<Device> Backend::openCamera(int index)
{
    const auto node = nodeOf(index);
    return node ? Device::open(*io_, *node) : nullptr;
}

std::vector<CameraFormat> Backend::formats(int index)
{
    auto device = openCamera(index);
    return device ? device->captureFormats() : std::vector<CameraFormat>{};
}

std::vector<double> Backend::frameRates(int index, const CameraFormat& format)
{
    auto device = openCamera(index);
    if (!device || format.width <= 0 || format.height <= 0)
        return {};
    const uint32_t fourcc = device->pixelFormatOfText(format.code);
    if (!fourcc)
        return {};
    return device->frameRates(fourcc, static_cast<uint32_t>(format.width), static_cast<uint32_t>(format.height));
}

std::unique_ptr<ICaptureStream> Backend::openCapture(int index)
{
    openFailure_.clear();
    const auto node = nodeOf(index);
    if (!node) {
        openFailure_ = "no longer present";
        return nullptr;
    }
    auto stream = openCaptureNode(*node);
    if (!stream)
        openFailure_ = OpenFailureOf(*io_, *node);
    return stream;
}

std::unique_ptr<ICaptureStream> Backend::openCaptureNode(const std::string& node)
{
    std::shared_ptr<Messages> messages = messages_;
    return CaptureStream::open(io_, node, [messages](const std::string& line) { messages->add(line); }, stallRule_);
}

std::optional<CameraControlInterfaces> Backend::controls(int index)
{
    const auto node = nodeOf(index);
    if (!node)
        return std::nullopt;
    CameraControlInterfaces interfaces;
    // A camera that cannot be opened now is still a camera: it just offers nothing.
    std::shared_ptr<Device> device = Device::open(*io_, *node);
    if (!device)
        return interfaces;
    const auto group = [&](ControlGroupKind kind) -> std::shared_ptr<IControlInterface> {
        auto controls = std::make_shared<ControlGroup>(io_, device, kind);
        return controls->offersAny() ? controls : nullptr;
    };
    interfaces.videoProcAmp = group(ControlGroupKind::VideoProcAmp);
    interfaces.cameraControl = group(ControlGroupKind::CameraControl);
    return interfaces;
}

std::vector<DeviceControlInfo> Backend::deviceControls(int index)
{
    auto device = openCamera(index);
    return device ? listDeviceControls(*device) : std::vector<DeviceControlInfo>{};
}

bool Backend::setDeviceControl(int index, unsigned id, long long value)
{
    if (value < INT32_MIN || value > INT32_MAX)
        return false;
    auto device = openCamera(index);
    return device && device->setControlValue(id, static_cast<int32_t>(value));
}

std::unique_ptr<IDeviceSettings> Backend::openDeviceSettings(int index)
{
    auto device = openCamera(index);
    if (!device)
        return nullptr;
    return std::make_unique<DeviceSettings>(io_, std::move(device));
}

std::unique_ptr<IDeviceMonitor> Backend::createMonitor()
{
    return UdevMonitor::Create();
}

std::string Backend::cameraIdentity(int index)
{
    const auto node = nodeOf(index);
    return node ? StableDeviceLink(*node) : std::string();
}

namespace {

std::string idOfNode(const std::string& node)
{
    const std::string link = StableDeviceLink(node);
    return link.empty() ? "node/" + node : link;
}

} // namespace

std::string Backend::cameraId(int index)
{
    const auto node = nodeOf(index);
    return node ? idOfNode(*node) : std::string();
}

std::vector<std::string> Backend::cameraIds()
{
    std::vector<std::string> ids;
    for (const Camera& camera : cameras())
        ids.push_back(idOfNode(camera.node));
    return ids;
}

std::optional<CatalogueControlLink> Backend::catalogueControl(unsigned deviceControlId)
{
    for (const ControlGroupKind kind : {ControlGroupKind::VideoProcAmp, ControlGroupKind::CameraControl}) {
        for (int property = 0;; ++property) {
            const auto mapping = mappingOf(kind, property);
            if (!mapping)
                break;
            // Exposure and pan/tilt are converted, and the exposure mode is a menu of
            // several automatic modes, not an on/off switch: those speak the device's terms.
            const bool deviceUnits = mapping->unit != ControlUnit::Same;
            const bool camera = kind == ControlGroupKind::CameraControl;
            if (mapping->valueId != 0 && mapping->valueId == deviceControlId)
                return CatalogueControlLink{camera, property, false, deviceUnits};
            if (mapping->autoId != 0 && mapping->autoId == deviceControlId)
                return CatalogueControlLink{camera, property, true, deviceUnits};
        }
    }
    return std::nullopt;
}

} // namespace lensorva::v4l2
