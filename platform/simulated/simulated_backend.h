// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/camera_backend.h"
#include "platform/simulated/simulated_config.h"
#include "platform/simulated/simulated_controls.h"
#include "platform/stream_recovery.h"

#include <optional>
#include <string>

#include <sys/stat.h>

namespace lensorva::simulated {

// Cameras described in a JSON file. The file is read anew on every enumeration,
// so editing it while the program runs plugs and unplugs cameras; a lookup by
// position reads it again only when it changed on disk.
class Backend : public ICameraBackend {
public:
    explicit Backend(std::string configPath);

    std::vector<std::string> CameraNames() override;
    std::vector<CameraFormat> Formats(int index) override;
    std::vector<double> FrameRates(int index, const CameraFormat& format) override;
    std::unique_ptr<ICaptureStream> OpenCapture(int index) override;
    std::string OpenFailure() const override { return FOpenFailure; }
    std::optional<CameraControlInterfaces> Controls(int index) override;
    std::vector<DeviceControlInfo> DeviceControls(int index) override;
    bool SetDeviceControl(int index, unsigned id, long long value) override;
    std::unique_ptr<IDeviceMonitor> CreateMonitor() override;
    // Edits of a control's "value" or "auto" in the file, for the camera at `index`.
    std::unique_ptr<IControlWatch> WatchControls(int index, const CameraControlInterfaces& controls) override;
    std::optional<std::string> TakeError() override;
    std::string CameraIdentity(int index) override;
    std::string CameraId(int index) override;
    std::vector<std::string> CameraIds() override;
    std::optional<CatalogueControlLink> CatalogueControl(unsigned deviceControlId) override;

    const std::string& ConfigPath() const { return FConfigPath; }
    // When the streams opened from now on count as stalled and how they restart.
    void SetStallRule(const StallRule& rule) { FStallRule = rule; }

protected:
    // The current file, parsed again only when it changed on disk (or `fresh` asks for it);
    // an unreadable file counts as no cameras and records an error. Valid until the next call.
    const Config& Load(bool fresh = false);
    // The named cameras only, in file order: the positions every caller uses.
    std::optional<Camera> CameraAt(int index);
    // The same camera with what tells it apart and the trace file named in the file.
    struct Located {
        Camera camera;
        int occurrence = 0; // how many cameras of its name come before it
        std::string key;    // see cameraKey
        std::string trace;
    };
    std::optional<Located> Locate(int index);

private:
    std::shared_ptr<ControlGroup> MakeControlGroup(const Located& found, ControlGroupKind kind);
    // What tells a changed file: its identity, size and times (none for a file that cannot be examined).
    struct FileStamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        timespec changed{};
    };
    static std::optional<FileStamp> StampOf(const std::string& path);
    static bool Same(const FileStamp& a, const FileStamp& b);

    std::string FConfigPath;
    // The file as last parsed: 1,000 cameras take milliseconds to parse, and a list of
    // them looks each one up by position several times.
    Config FParsed;
    std::optional<FileStamp> FParsedStamp;
    std::optional<std::string> FError;
    std::string FLastReported;
    std::string FOpenFailure;
    StallRule FStallRule;
    std::shared_ptr<ControlStore> FControlStore = std::make_shared<ControlStore>();
};

} // namespace lensorva::simulated
