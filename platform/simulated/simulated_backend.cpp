#include "platform/simulated/simulated_backend.h"

#include "platform/capture_stream.h"
#include "platform/device_monitor.h"
#include "platform/simulated/simulated_monitor.h"

#include <iostream>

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
    auto monitor = std::make_unique<FileMonitor>(configPath_);
    // A built-in resource never changes: nothing to watch, and nothing wrong either.
    if (!isResourcePath(configPath_) && !monitor->isWatching())
        return nullptr;
    return monitor;
}

} // namespace lensorva::simulated
