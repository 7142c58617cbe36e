// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/simulated/simulated_backend.h"

#include "platform/capture_stream.h"
#include "platform/device_monitor.h"
#include "platform/simulated/simulated_control_watch.h"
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
bool HoldsCamera(const Config& config, const std::string& key)
{
    // Keys are built as in Load, Locate and CameraIds: unnamed cameras are skipped, and each
    // name's cameras are numbered 0, 1, ... in file order.
    std::map<std::string, int> seen;
    for (const Camera& camera : config.cameras)
        if (camera.name && CameraKey(camera, seen[*camera.name]++) == key)
            return true;
    return false;
}

} // namespace

Backend::Backend(std::string configPath) : FConfigPath(std::move(configPath)) { }

// nullopt when stat fails, so a missing file never compares as unchanged.
std::optional<Backend::FileStamp> Backend::StampOf(const std::string& path)
{
    // A built-in resource never changes: one stamp for all time.
    if (IsResourcePath(path))
        return FileStamp{};
    struct stat info { };
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    // Device and inode catch a replaced file. Size and the modification and change times, to the
    // nanosecond, catch an edit made in place.
    return FileStamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

bool Backend::Same(const FileStamp& a, const FileStamp& b)
{
    // Every field must match; one differing nanosecond means the file changed.
    return a.device == b.device && a.inode == b.inode && a.size == b.size && a.modified.tv_sec == b.modified.tv_sec &&
           a.modified.tv_nsec == b.modified.tv_nsec && a.changed.tv_sec == b.changed.tv_sec &&
           a.changed.tv_nsec == b.changed.tv_nsec;
}

const Config& Backend::Load(bool fresh)
{
    // Taken before the read: a change made while it reads shows as a change next time.
    const std::optional<FileStamp> stamp = StampOf(FConfigPath);
    // The cached parse is reused only when no fresh read is asked for and both stamps exist and
    // are equal. A file that cannot be stat'ed is always parsed again.
    if (!fresh && stamp && FParsedStamp && Same(*stamp, *FParsedStamp))
        return FParsed;
    // The stamp is kept even if parsing fails, so a broken file yields the empty config from cache
    // until it changes.
    FParsedStamp = stamp;
    try {
        FParsed = LoadConfig(FConfigPath);
        // After a good parse the last error is forgotten, so the same error returning later is
        // reported again.
        FLastReported.clear();
        // A camera gone from the file was unplugged: plugged in again, it starts afresh.
        std::set<std::string> present;
        std::map<std::string, int> seen;
        for (const Camera& camera : FParsed.cameras)
            if (camera.name)
                present.insert(CameraKey(camera, seen[*camera.name]++));
        // Keys of cameras missing from the new parse are passed over, so the store keeps only
        // `present`.
        FControlStore->KeepOnly(present);
    } catch (const ConfigError& error) {
        // A file that does not parse shows no cameras at all.
        FParsed = {};
        const std::string message = std::string("Simulated cameras: ") + error.what();
        // The same error is printed and queued once. Repeated loads of an unchanged broken file
        // report nothing new.
        if (message != FLastReported) {
            std::cerr << "lensorva: " << message << std::endl;
            FLastReported = message;
            FError = message;
        }
    }
    return FParsed;
}

std::optional<std::string> Backend::TakeError()
{
    // The pending error is handed out once; later calls give nullopt until a new error arrives.
    return std::exchange(FError, std::nullopt);
}

// Indexes count only named cameras. For A, an unnamed camera, B, then A: index 2 is the second A,
// with occurrence 1.
std::optional<Backend::Located> Backend::Locate(int index)
{
    if (index < 0)
        return std::nullopt;
    const Config& config = Load();
    int position = 0;
    std::map<std::string, int> seen; // how many cameras of each name came before
    for (const Camera& camera : config.cameras) {
        if (!camera.name)
            continue;
        const int occurrence = seen[*camera.name]++;
        if (position++ == index)
            return Located{camera, occurrence, CameraKey(camera, occurrence), config.trace};
    }
    return std::nullopt;
}

std::optional<Camera> Backend::CameraAt(int index)
{
    auto found = Locate(index);
    // The camera is moved out of the local Located copy, not out of the cached config.
    return found ? std::optional<Camera>(std::move(found->camera)) : std::nullopt;
}

std::vector<std::string> Backend::CameraNames()
{
    std::vector<std::string> names;
    // Load(true) parses again even when the stamp looks unchanged.
    for (const auto& camera : Load(true).cameras)
        if (camera.name)
            names.push_back(*camera.name);
    return names;
}

std::vector<CameraFormat> Backend::Formats(int index)
{
    auto found = CameraAt(index);
    // An index with no camera gives no formats.
    return found ? found->formats : std::vector<CameraFormat>{};
}

std::vector<double> Backend::FrameRates(int index, const CameraFormat& format)
{
    const auto found = CameraAt(index);
    if (!found)
        return {};
    for (std::size_t i = 0; i < found->formats.size(); ++i) {
        if (found->formats[i] != format)
            continue;
        // A format's rates are the list at the same position in `frameRates` when that list is
        // non-empty; otherwise the camera's single `fps`. With formats F0 and F1 and only one rate
        // list, F1 gets {fps}.
        const bool own = i < found->frameRates.size() && !found->frameRates[i].empty();
        return own ? found->frameRates[i] : std::vector<double>{found->fps};
    }
    // A format the camera does not list gives no rates.
    return {};
}

std::unique_ptr<ICaptureStream> Backend::OpenCapture(int index)
{
    // The failure reason is set first, so every early return leaves one; it is cleared only on the
    // way to success.
    FOpenFailure = "no longer present";
    const auto found = Locate(index);
    if (!found)
        return nullptr;
    const Camera& camera = found->camera;
    if (camera.busy) {
        FOpenFailure = "busy";
        return nullptr;
    }
    FOpenFailure.clear();
    // The default size is 640 by 480 unless the camera lists formats; then the first format's size
    // is used.
    StreamSource source{FConfigPath, *camera.name, found->occurrence, camera.fps, {640, 480}};
    if (!camera.formats.empty())
        source.defaultSize = {camera.formats.front().width, camera.formats.front().height};
    // The stream's blur comes from the focus value held in the shared control store.
    source.blurRadius = FocusBlur(camera, found->key, FControlStore);
    source.stallAfter = camera.stallAfter;
    source.stall = FStallRule;
    return std::make_unique<Stream>(std::move(source));
}

std::shared_ptr<ControlGroup> Backend::MakeControlGroup(const Located& found, ControlGroupKind kind)
{
    // A camera without ranges for this group has no such group, so the result is null.
    const auto& ranges =
        kind == ControlGroupKind::VideoProcAmp ? found.camera.videoProcAmp : found.camera.cameraControl;
    if (!ranges)
        return nullptr;
    const auto& held =
        kind == ControlGroupKind::VideoProcAmp ? found.camera.videoProcAmpHeld : found.camera.cameraControlHeld;
    // The backend may be gone before the group: the presence check reads the file itself.
    auto present = [path = FConfigPath, key = found.key] {
        try {
            return HoldsCamera(LoadConfig(path), key);
        } catch (const ConfigError&) {
            return false;
        }
    };
    return std::make_shared<ControlGroup>(found.key, *found.camera.name, kind, *ranges, held, found.trace,
                                          FControlStore, std::move(present));
}

std::optional<CameraControlInterfaces> Backend::Controls(int index)
{
    const auto found = Locate(index);
    if (!found)
        return std::nullopt;
    CameraControlInterfaces interfaces;
    // Either pointer may be null when the camera lacks that group.
    interfaces.videoProcAmp = MakeControlGroup(*found, ControlGroupKind::VideoProcAmp);
    interfaces.cameraControl = MakeControlGroup(*found, ControlGroupKind::CameraControl);
    return interfaces;
}

std::vector<DeviceControlInfo> Backend::DeviceControls(int index)
{
    const auto found = Locate(index);
    return found ? ListDeviceControls(found->camera, found->key, *FControlStore) : std::vector<DeviceControlInfo>{};
}

bool Backend::SetDeviceControl(int index, unsigned id, long long value)
{
    const auto decoded = DecodeDeviceControlId(id);
    const auto found = Locate(index);
    // A set is refused for an unknown id, a missing camera, or a camera without property pages.
    if (!decoded || !found || !found->camera.propertyPages)
        return false;
    const std::shared_ptr<ControlGroup> group = MakeControlGroup(*found, decoded->group);
    const auto range = group ? group->GetRange(decoded->property) : std::nullopt;
    if (!range)
        return false;
    if (!decoded->autoSwitch) {
        // A manual value outside the 32-bit range is refused rather than cut down.
        if (value < INT32_MIN || value > INT32_MAX)
            return false;
        return group->Set(decoded->property, static_cast<int32_t>(value), ControlFlagManual);
    }
    // The switch keeps the value the device holds and changes only its mode.
    const auto state = group->Get(decoded->property);
    return state && group->Set(decoded->property, state->Value, value != 0 ? ControlFlagAuto : ControlFlagManual);
}

std::unique_ptr<IDeviceMonitor> Backend::CreateMonitor()
{
    // Null only for a file path that cannot be watched. A built-in resource gets a monitor even
    // when it watches nothing.
    auto monitor = std::make_unique<FileMonitor>(FConfigPath);
    // A built-in resource never changes: nothing to watch, and nothing wrong either.
    if (!IsResourcePath(FConfigPath) && !monitor->IsWatching())
        return nullptr;
    return monitor;
}

std::unique_ptr<IControlWatch> Backend::WatchControls(int index, const CameraControlInterfaces& controls)
{
    const auto found = Locate(index);
    // No watch for a built-in resource, a missing camera, or a camera with neither control group.
    if (!found || IsResourcePath(FConfigPath) || (!controls.videoProcAmp && !controls.cameraControl))
        return nullptr;
    return std::make_unique<ControlWatch>(FConfigPath, found->key, FControlStore);
}

std::string Backend::CameraIdentity(int index)
{
    const auto found = CameraAt(index);
    // Identity comes only from a serial number, prefixed with "serial/"; it is empty when the
    // camera has none.
    return found && !found->serial.empty() ? "serial/" + found->serial : std::string();
}

std::string Backend::CameraId(int index)
{
    const auto found = Locate(index);
    // Unlike CameraIdentity, this key exists for every named camera.
    return found ? found->key : std::string();
}

std::vector<std::string> Backend::CameraIds()
{
    std::vector<std::string> ids;
    std::map<std::string, int> seen;
    // Same order and numbering as Locate: for one parse, ids[i] is what CameraId(i) gives.
    for (const Camera& camera : Load().cameras)
        if (camera.name)
            ids.push_back(CameraKey(camera, seen[*camera.name]++));
    return ids;
}

std::optional<CatalogueControlLink> Backend::CatalogueControl(unsigned deviceControlId)
{
    const auto decoded = DecodeDeviceControlId(deviceControlId);
    if (!decoded)
        return std::nullopt;
    // Needs no camera, because the id alone is decoded. The first field is true for the
    // CameraControl group.
    return CatalogueControlLink{decoded->group == ControlGroupKind::CameraControl, decoded->property,
                                decoded->autoSwitch};
}

} // namespace lensorva::simulated
