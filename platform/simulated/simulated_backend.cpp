#include "platform/simulated/simulated_backend.h"

#include "platform/capture_stream.h"
#include "platform/device_monitor.h"
#include "platform/simulated/simulated_focus.h"
#include "platform/simulated/simulated_monitor.h"
#include "platform/simulated/simulated_stream.h"

#include <cstdint>
#include <iostream>
#include <map>

namespace lensorva::simulated {

Backend::Backend(std::string configPath) : configPath_(std::move(configPath)) {}

Config Backend::load()
{
    try {
        Config config = loadConfig(configPath_);
        lastReported_.clear();
        return config;
    } catch (const ConfigError& error) {
        const std::string message = std::string("Simulated cameras: ") + error.what();
        if (message != lastReported_) {
            std::cerr << "lensorva: " << message << std::endl;
            lastReported_ = message;
            error_ = message;
        }
        return {};
    }
}

std::optional<std::string> Backend::takeError()
{
    return std::exchange(error_, std::nullopt);
}

std::optional<Camera> Backend::camera(int index)
{
    if (index < 0)
        return std::nullopt;
    int position = 0;
    for (auto& camera : load().cameras) {
        if (!camera.name)
            continue;
        if (position++ == index)
            return std::move(camera);
    }
    return std::nullopt;
}

std::vector<std::string> Backend::cameraNames()
{
    std::vector<std::string> names;
    for (const auto& camera : load().cameras)
        if (camera.name)
            names.push_back(*camera.name);
    return names;
}

std::vector<CameraFormat> Backend::formats(int index)
{
    auto found = camera(index);
    return found ? found->formats : std::vector<CameraFormat>{};
}

std::vector<double> Backend::frameRates(int index, const CameraFormat& format)
{
    const auto found = camera(index);
    if (!found)
        return {};
    for (std::size_t i = 0; i < found->formats.size(); ++i) {
        if (found->formats[i] != format)
            continue;
        const bool own = i < found->frameRates.size() && !found->frameRates[i].empty();
        return own ? found->frameRates[i] : std::vector<double>{found->fps};
    }
    return {};
}

std::unique_ptr<ICaptureStream> Backend::openCapture(int index)
{
    openFailure_ = "no longer present";
    if (index < 0)
        return nullptr;
    const Config config = load();
    int position = 0;
    std::map<std::string, int> seen; // how many cameras of each name came before
    for (const Camera& camera : config.cameras) {
        if (!camera.name)
            continue;
        const int occurrence = seen[*camera.name]++;
        if (position++ != index)
            continue;
        if (camera.busy) {
            openFailure_ = "busy";
            return nullptr;
        }
        openFailure_.clear();
        StreamSource source{configPath_, *camera.name, occurrence, camera.fps, {640, 480}};
        if (!camera.formats.empty())
            source.defaultSize = {camera.formats.front().width, camera.formats.front().height};
        source.blurRadius = FocusBlur(camera, index, controlStore_);
        source.stallAfter = camera.stallAfter;
        source.stall = stallRule_;
        return std::make_unique<Stream>(std::move(source));
    }
    return nullptr;
}

std::optional<std::pair<Camera, std::string>> Backend::cameraAndTrace(int index)
{
    if (index < 0)
        return std::nullopt;
    Config config = load();
    int position = 0;
    for (auto& camera : config.cameras) {
        if (!camera.name)
            continue;
        if (position++ == index)
            return std::make_pair(std::move(camera), std::move(config.trace));
    }
    return std::nullopt;
}

std::optional<CameraControlInterfaces> Backend::controls(int index)
{
    auto found = cameraAndTrace(index);
    if (!found)
        return std::nullopt;
    auto& [camera, trace] = *found;
    const auto group = [&](ControlGroupKind kind, std::optional<std::map<std::string, ControlRange>>& ranges)
        -> std::shared_ptr<IControlInterface> {
        if (!ranges)
            return nullptr;
        return std::make_shared<ControlGroup>(index, *camera.name, kind, std::move(*ranges), trace,
                                              controlStore_);
    };
    CameraControlInterfaces interfaces;
    interfaces.videoProcAmp = group(ControlGroupKind::VideoProcAmp, camera.videoProcAmp);
    interfaces.cameraControl = group(ControlGroupKind::CameraControl, camera.cameraControl);
    return interfaces;
}

std::vector<DeviceControlInfo> Backend::deviceControls(int index)
{
    const auto found = camera(index);
    return found ? listDeviceControls(*found, index, *controlStore_) : std::vector<DeviceControlInfo>{};
}

bool Backend::setDeviceControl(int index, unsigned id, long long value)
{
    const auto decoded = decodeDeviceControlId(id);
    auto found = cameraAndTrace(index);
    if (!decoded || !found || !found->first.propertyPages)
        return false;
    auto& [camera, trace] = *found;
    const auto& ranges =
        decoded->group == ControlGroupKind::VideoProcAmp ? camera.videoProcAmp : camera.cameraControl;
    if (!ranges)
        return false;
    ControlGroup group(index, *camera.name, decoded->group, *ranges, trace, controlStore_);
    const auto range = group.GetRange(decoded->property);
    if (!range)
        return false;
    if (!decoded->autoSwitch) {
        if (value < INT32_MIN || value > INT32_MAX)
            return false;
        return group.Set(decoded->property, static_cast<int32_t>(value), ControlFlagManual);
    }
    // The switch keeps the value the device holds and changes only its mode.
    const auto state = controlStore_->get({index, *camera.name, decoded->group, decoded->property}, *range);
    return group.Set(decoded->property, state.value, value != 0 ? ControlFlagAuto : ControlFlagManual);
}

std::unique_ptr<IDeviceMonitor> Backend::createMonitor()
{
    auto monitor = std::make_unique<FileMonitor>(configPath_);
    // A built-in resource never changes: nothing to watch, and nothing wrong either.
    if (!isResourcePath(configPath_) && !monitor->isWatching())
        return nullptr;
    return monitor;
}

std::string Backend::cameraIdentity(int index)
{
    const auto found = camera(index);
    return found && !found->serial.empty() ? "serial/" + found->serial : std::string();
}

std::optional<CatalogueControlLink> Backend::catalogueControl(unsigned deviceControlId)
{
    const auto decoded = decodeDeviceControlId(deviceControlId);
    if (!decoded)
        return std::nullopt;
    return CatalogueControlLink{decoded->group == ControlGroupKind::CameraControl, decoded->property,
                                decoded->autoSwitch};
}

} // namespace lensorva::simulated
