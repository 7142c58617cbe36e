#include "platform/simulated/simulated_backend.h"

#include "platform/capture_stream.h"
#include "platform/device_monitor.h"
#include "platform/simulated/simulated_focus.h"
#include "platform/simulated/simulated_monitor.h"
#include "platform/simulated/simulated_stream.h"

#include <cstdint>
#include <iostream>
#include <map>
#include <set>

namespace lensorva::simulated {

namespace {

// Whether the camera of that key is in the file.
bool holdsCamera(const Config& config, const std::string& key)
{
    std::map<std::string, int> seen;
    for (const Camera& camera : config.cameras)
        if (camera.name && cameraKey(camera, seen[*camera.name]++) == key)
            return true;
    return false;
}

} // namespace

Backend::Backend(std::string configPath) : configPath_(std::move(configPath)) {}

std::optional<Backend::FileStamp> Backend::stampOf(const std::string& path)
{
    // A built-in resource never changes: one stamp for all time.
    if (isResourcePath(path))
        return FileStamp{};
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileStamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

bool Backend::same(const FileStamp& a, const FileStamp& b)
{
    return a.device == b.device && a.inode == b.inode && a.size == b.size && a.modified.tv_sec == b.modified.tv_sec &&
           a.modified.tv_nsec == b.modified.tv_nsec && a.changed.tv_sec == b.changed.tv_sec &&
           a.changed.tv_nsec == b.changed.tv_nsec;
}

const Config& Backend::load(bool fresh)
{
    // Taken before the read: a change made while it reads shows as a change next time.
    const std::optional<FileStamp> stamp = stampOf(configPath_);
    if (!fresh && stamp && parsedStamp_ && same(*stamp, *parsedStamp_))
        return parsed_;
    parsedStamp_ = stamp;
    try {
        parsed_ = loadConfig(configPath_);
        lastReported_.clear();
        // A camera gone from the file was unplugged: plugged in again, it starts afresh.
        std::set<std::string> present;
        std::map<std::string, int> seen;
        for (const Camera& camera : parsed_.cameras)
            if (camera.name)
                present.insert(cameraKey(camera, seen[*camera.name]++));
        controlStore_->keepOnly(present);
    } catch (const ConfigError& error) {
        parsed_ = {};
        const std::string message = std::string("Simulated cameras: ") + error.what();
        if (message != lastReported_) {
            std::cerr << "lensorva: " << message << std::endl;
            lastReported_ = message;
            error_ = message;
        }
    }
    return parsed_;
}

std::optional<std::string> Backend::takeError()
{
    return std::exchange(error_, std::nullopt);
}

std::optional<Backend::Located> Backend::locate(int index)
{
    if (index < 0)
        return std::nullopt;
    const Config& config = load();
    int position = 0;
    std::map<std::string, int> seen; // how many cameras of each name came before
    for (const Camera& camera : config.cameras) {
        if (!camera.name)
            continue;
        const int occurrence = seen[*camera.name]++;
        if (position++ == index)
            return Located{camera, occurrence, cameraKey(camera, occurrence), config.trace};
    }
    return std::nullopt;
}

std::optional<Camera> Backend::cameraAt(int index)
{
    auto found = locate(index);
    return found ? std::optional<Camera>(std::move(found->camera)) : std::nullopt;
}

std::vector<std::string> Backend::cameraNames()
{
    std::vector<std::string> names;
    for (const auto& camera : load(true).cameras)
        if (camera.name)
            names.push_back(*camera.name);
    return names;
}

std::vector<CameraFormat> Backend::formats(int index)
{
    auto found = cameraAt(index);
    return found ? found->formats : std::vector<CameraFormat>{};
}

std::vector<double> Backend::frameRates(int index, const CameraFormat& format)
{
    const auto found = cameraAt(index);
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
    const auto found = locate(index);
    if (!found)
        return nullptr;
    const Camera& camera = found->camera;
    if (camera.busy) {
        openFailure_ = "busy";
        return nullptr;
    }
    openFailure_.clear();
    StreamSource source{configPath_, *camera.name, found->occurrence, camera.fps, {640, 480}};
    if (!camera.formats.empty())
        source.defaultSize = {camera.formats.front().width, camera.formats.front().height};
    source.blurRadius = FocusBlur(camera, found->key, controlStore_);
    source.stallAfter = camera.stallAfter;
    source.stall = stallRule_;
    return std::make_unique<Stream>(std::move(source));
}

std::shared_ptr<ControlGroup> Backend::makeControlGroup(const Located& found, ControlGroupKind kind)
{
    const auto& ranges = kind == ControlGroupKind::VideoProcAmp ? found.camera.videoProcAmp
                                                                : found.camera.cameraControl;
    if (!ranges)
        return nullptr;
    const auto& held = kind == ControlGroupKind::VideoProcAmp ? found.camera.videoProcAmpHeld
                                                              : found.camera.cameraControlHeld;
    // The backend may be gone before the group: the presence check reads the file itself.
    auto present = [path = configPath_, key = found.key] {
        try {
            return holdsCamera(loadConfig(path), key);
        } catch (const ConfigError&) {
            return false;
        }
    };
    return std::make_shared<ControlGroup>(found.key, *found.camera.name, kind, *ranges, held, found.trace,
                                          controlStore_, std::move(present));
}

std::optional<CameraControlInterfaces> Backend::controls(int index)
{
    const auto found = locate(index);
    if (!found)
        return std::nullopt;
    CameraControlInterfaces interfaces;
    interfaces.videoProcAmp = makeControlGroup(*found, ControlGroupKind::VideoProcAmp);
    interfaces.cameraControl = makeControlGroup(*found, ControlGroupKind::CameraControl);
    return interfaces;
}

std::vector<DeviceControlInfo> Backend::deviceControls(int index)
{
    const auto found = locate(index);
    return found ? listDeviceControls(found->camera, found->key, *controlStore_) : std::vector<DeviceControlInfo>{};
}

bool Backend::setDeviceControl(int index, unsigned id, long long value)
{
    const auto decoded = decodeDeviceControlId(id);
    const auto found = locate(index);
    if (!decoded || !found || !found->camera.propertyPages)
        return false;
    const std::shared_ptr<ControlGroup> group = makeControlGroup(*found, decoded->group);
    const auto range = group ? group->GetRange(decoded->property) : std::nullopt;
    if (!range)
        return false;
    if (!decoded->autoSwitch) {
        if (value < INT32_MIN || value > INT32_MAX)
            return false;
        return group->Set(decoded->property, static_cast<int32_t>(value), ControlFlagManual);
    }
    // The switch keeps the value the device holds and changes only its mode.
    const auto state = group->Get(decoded->property);
    return state && group->Set(decoded->property, state->Value, value != 0 ? ControlFlagAuto : ControlFlagManual);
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
    const auto found = cameraAt(index);
    return found && !found->serial.empty() ? "serial/" + found->serial : std::string();
}

std::string Backend::cameraId(int index)
{
    const auto found = locate(index);
    return found ? found->key : std::string();
}

std::vector<std::string> Backend::cameraIds()
{
    std::vector<std::string> ids;
    std::map<std::string, int> seen;
    for (const Camera& camera : load().cameras)
        if (camera.name)
            ids.push_back(cameraKey(camera, seen[*camera.name]++));
    return ids;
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
