// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/v4l2/v4l2_backend.h"

#include "platform/camera_controls.h"
#include "platform/capture_stream.h"
#include "platform/device_monitor.h"
#include "platform/device_settings.h"
#include "platform/node_holders.h"
#include "platform/v4l2/device_identity.h"
#include "platform/v4l2/udev_monitor.h"
#include "platform/v4l2/v4l2_capture_stream.h"
#include "platform/v4l2/v4l2_control_watch.h"
#include "platform/v4l2/v4l2_controls.h"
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
    // A second open that succeeds shows the node itself is reachable, so the earlier failure is
    // put down to another program holding the buffers; the descriptor is closed at once.
    const int fd = io.Open(node, O_RDWR | O_NONBLOCK);
    if (fd >= 0) {
        io.Close(fd);
        return "busy";
    }
    // errno is copied straight after the failed open, so the switch sees that call's error.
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
        // Any other error is passed on as the system's own text.
        return std::strerror(error);
    }
}

} // namespace

// The I/O interface is shared with every device, stream, control group and settings object made
// here, so all of them go through the same seam.
Backend::Backend(std::shared_ptr<IIo> io) : FIo(std::move(io)) { }

namespace {

// The log line for a node that exists but cannot be opened; nullopt for a node
// that went away while the list was read.
std::optional<std::string> OpenFailureText(const std::string& node, int error)
{
    // These three errors mean the node vanished between listing and opening, which gets no
    // message.
    if (error == ENOENT || error == ENODEV || error == ENXIO)
        return std::nullopt;
    std::string text = "Camera: " + node + " cannot be opened: " + std::strerror(error) + ".";
    // Permission errors get a hint about the group that usually owns video devices.
    if (error == EACCES || error == EPERM)
        text += " Add the user to the group 'video' (sudo usermod -aG video $USER), then log in again.";
    return text;
}

} // namespace

void Backend::Messages::Add(std::string line)
{
    // Add and Take both lock, so lines can be added and taken from different threads; lines beyond
    // 100 are dropped, not queued.
    const std::lock_guard lock(FMutex);
    // A stream that keeps failing must not grow the queue without bound.
    if (FLines.size() < 100)
        FLines.push_back(std::move(line));
}

std::optional<std::string> Backend::Messages::Take()
{
    const std::lock_guard lock(FMutex);
    if (FLines.empty())
        return std::nullopt;
    // The oldest line comes out first, so lines are reported in the order they were added.
    std::string line = std::move(FLines.front());
    FLines.pop_front();
    return line;
}

std::optional<std::string> Backend::TakeError()
{
    // Returns nullopt once the queue is empty, so a caller can loop until nullopt to drain it.
    return FMessages->Take();
}

std::vector<Backend::Camera> Backend::Cameras(bool report)
{
    std::vector<Camera> result;
    // Only a reporting pass resets the denied list and writes messages, so the silent listings
    // made through NodeOf do not flood the queue.
    if (report)
        FDeniedNodes.clear();
    for (const std::string& node : FIo->VideoNodes()) {
        auto device = Device::Open(*FIo, node);
        if (!device) {
            // errno is read before any other call can change it.
            const int error = errno;
            if (report) {
                if (auto text = OpenFailureText(node, error))
                    FMessages->Add(std::move(*text));
                if (error == EACCES || error == EPERM)
                    FDeniedNodes.push_back(node);
            }
            continue;
        }
        const auto caps = device->QueryCapabilities();
        // Nodes that open but cannot capture, or that report no card name, are left out, so
        // indexes count only named capture nodes.
        if (!caps || !caps->videoCapture || caps->card.empty())
            continue;
        // The index that other methods take is a position in this vector, so each of them lists
        // the nodes anew through NodeOf.
        result.push_back({node, caps->card});
    }
    return result;
}

std::vector<std::string> Backend::CameraNames()
{
    std::vector<std::string> names;
    for (auto& camera : Cameras(true))
        names.push_back(std::move(camera.name));
    return names;
}

std::optional<std::string> Backend::NodeOf(int index)
{
    if (index < 0)
        return std::nullopt;
    // Example: with video0 able to capture and video1 a metadata node, index 0 maps to video0 and
    // index 1 to nullopt; the list is rebuilt on each call, so an index refers to the order at
    // that moment.
    auto list = Cameras();
    if (static_cast<size_t>(index) >= list.size())
        return std::nullopt;
    return std::move(list[static_cast<size_t>(index)].node);
}

std::unique_ptr<Device> Backend::OpenCamera(int index)
{
    const auto node = NodeOf(index);
    // Each call opens its own device, which is closed again when the returned pointer goes.
    return node ? Device::Open(*FIo, *node) : nullptr;
}

std::vector<CameraFormat> Backend::Formats(int index)
{
    auto device = OpenCamera(index);
    return device ? device->CaptureFormats() : std::vector<CameraFormat>{};
}

std::vector<double> Backend::FrameRates(int index, const CameraFormat& format)
{
    auto device = OpenCamera(index);
    if (!device || format.width <= 0 || format.height <= 0)
        return {};
    const uint32_t fourcc = device->PixelFormatOfText(format.code);
    // A format code the device cannot translate gives an empty list.
    if (!fourcc)
        return {};
    return device->FrameRates(fourcc, static_cast<uint32_t>(format.width), static_cast<uint32_t>(format.height));
}

std::unique_ptr<ICaptureStream> Backend::OpenCapture(int index)
{
    // The failure text is cleared first, so it only ever describes the latest call.
    FOpenFailure.clear();
    const auto node = NodeOf(index);
    if (!node) {
        FOpenFailure = "no longer present";
        return nullptr;
    }
    auto stream = OpenCaptureNode(*node);
    // Only a failed stream probes the node again to name the reason.
    if (!stream)
        FOpenFailure = OpenFailureOf(*FIo, *node);
    return stream;
}

std::vector<NodeHolder> Backend::Holders(int index)
{
    const auto node = NodeOf(index);
    return node ? ProcessesHolding(*node) : std::vector<NodeHolder>{};
}

std::unique_ptr<ICaptureStream> Backend::OpenCaptureNode(const std::string& node)
{
    // The callback holds its own shared pointer to the queue, so a stream that outlives this
    // Backend still has a live queue to add its lines to.
    std::shared_ptr<Messages> messages = FMessages;
    return CaptureStream::Open(
        FIo, node, [messages](const std::string& line) { messages->Add(line); }, FStallRule);
}

std::optional<CameraControlInterfaces> Backend::Controls(int index)
{
    const auto node = NodeOf(index);
    if (!node)
        return std::nullopt;
    CameraControlInterfaces interfaces;
    // A camera that cannot be opened now is still a camera: it just offers nothing.
    std::shared_ptr<Device> device = Device::Open(*FIo, *node);
    // An open failure still gives an empty set of interfaces, so nullopt means only that the index
    // names no camera.
    if (!device)
        return interfaces;
    const auto group = [&](ControlGroupKind kind) -> std::shared_ptr<IControlInterface> {
        // Both groups share the one open device through the shared pointer; a group that offers no
        // control is returned as null.
        auto controls = std::make_shared<ControlGroup>(FIo, device, kind);
        return controls->OffersAny() ? controls : nullptr;
    };
    interfaces.videoProcAmp = group(ControlGroupKind::VideoProcAmp);
    interfaces.cameraControl = group(ControlGroupKind::CameraControl);
    return interfaces;
}

std::unique_ptr<IControlWatch> Backend::WatchControls(int index, const CameraControlInterfaces& controls)
{
    (void)index; // the groups are bound to their node already
    // The watch follows the groups' own devices, which is why the index is not needed.
    return ControlWatch::Start(FIo, controls);
}

std::vector<DeviceControlInfo> Backend::DeviceControls(int index)
{
    auto device = OpenCamera(index);
    return device ? ListDeviceControls(*device) : std::vector<DeviceControlInfo>{};
}

bool Backend::SetDeviceControl(int index, unsigned id, long long value)
{
    // Values outside 32 bits are refused before any device is opened, since the control takes an
    // int32_t.
    if (value < INT32_MIN || value > INT32_MAX)
        return false;
    auto device = OpenCamera(index);
    return device && device->SetControlValue(id, static_cast<int32_t>(value));
}

std::unique_ptr<IDeviceSettings> Backend::OpenDeviceSettings(int index)
{
    auto device = OpenCamera(index);
    if (!device)
        return nullptr;
    // The settings object takes ownership of the open device, which stays open as long as it
    // lives.
    return std::make_unique<DeviceSettings>(FIo, std::move(device));
}

std::unique_ptr<IDeviceMonitor> Backend::CreateMonitor()
{
    return UdevMonitor::Create();
}

std::string Backend::CameraIdentity(int index)
{
    const auto node = NodeOf(index);
    // An empty string means either no camera at that index or no udev link for its node.
    return node ? StableDeviceLink(*node) : std::string();
}

namespace {

std::string IdOfNode(const std::string& node)
{
    const std::string link = StableDeviceLink(node);
    // Without a udev link the id falls back to the node path with a "node/" prefix, so it stays
    // non-empty but may change when the device is plugged in again.
    return link.empty() ? "node/" + node : link;
}

} // namespace

std::string Backend::CameraId(int index)
{
    const auto node = NodeOf(index);
    return node ? IdOfNode(*node) : std::string();
}

std::vector<std::string> Backend::CameraIds()
{
    std::vector<std::string> ids;
    // Cameras is called without reporting, so listing the ids adds no messages.
    for (const Camera& camera : Cameras())
        ids.push_back(IdOfNode(camera.node));
    return ids;
}

std::optional<CatalogueControlLink> Backend::CatalogueControl(unsigned deviceControlId)
{
    for (const ControlGroupKind kind : {ControlGroupKind::VideoProcAmp, ControlGroupKind::CameraControl}) {
        // The property index runs until MappingOf returns nothing, so the loop needs no count of
        // properties.
        for (int property = 0;; ++property) {
            const auto mapping = MappingOf(kind, property);
            if (!mapping)
                break;
            // Exposure and pan/tilt are converted, and the exposure mode is a menu of
            // several automatic modes, not an on/off switch: those speak the device's terms.
            const bool deviceUnits = mapping->unit != ControlUnit::Same;
            const bool camera = kind == ControlGroupKind::CameraControl;
            // An id of 0 means the mapping has no such control and must never match; the value
            // control is checked before the automatic switch.
            if (mapping->valueId != 0 && mapping->valueId == deviceControlId)
                return CatalogueControlLink{camera, property, false, deviceUnits};
            if (mapping->autoId != 0 && mapping->autoId == deviceControlId)
                return CatalogueControlLink{camera, property, true, deviceUnits};
        }
    }
    return std::nullopt;
}

} // namespace lensorva::v4l2
