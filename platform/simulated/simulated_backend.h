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

    std::vector<std::string> cameraNames() override;
    std::vector<CameraFormat> formats(int index) override;
    std::vector<double> frameRates(int index, const CameraFormat& format) override;
    std::unique_ptr<ICaptureStream> openCapture(int index) override;
    std::string openFailure() const override { return openFailure_; }
    std::optional<CameraControlInterfaces> controls(int index) override;
    std::vector<DeviceControlInfo> deviceControls(int index) override;
    bool setDeviceControl(int index, unsigned id, long long value) override;
    std::unique_ptr<IDeviceMonitor> createMonitor() override;
    std::optional<std::string> takeError() override;
    std::string cameraIdentity(int index) override;
    std::string cameraId(int index) override;
    std::vector<std::string> cameraIds() override;
    std::optional<CatalogueControlLink> catalogueControl(unsigned deviceControlId) override;

    const std::string& configPath() const { return configPath_; }
    // When the streams opened from now on count as stalled and how they restart.
    void setStallRule(const StallRule& rule) { stallRule_ = rule; }

protected:
    // The current file, parsed again only when it changed on disk (or `fresh` asks for it);
    // an unreadable file counts as no cameras and records an error. Valid until the next call.
    const Config& load(bool fresh = false);
    // The named cameras only, in file order: the positions every caller uses.
    std::optional<Camera> cameraAt(int index);
    // The same camera with what tells it apart and the trace file named in the file.
    struct Located {
        Camera camera;
        int occurrence = 0; // how many cameras of its name come before it
        std::string key;    // see cameraKey
        std::string trace;
    };
    std::optional<Located> locate(int index);

private:
    std::shared_ptr<ControlGroup> makeControlGroup(const Located& found, ControlGroupKind kind);
    // What tells a changed file: its identity, size and times (none for a file that cannot be examined).
    struct FileStamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        timespec changed{};
    };
    static std::optional<FileStamp> stampOf(const std::string& path);
    static bool same(const FileStamp& a, const FileStamp& b);

    std::string configPath_;
    // The file as last parsed: 1,000 cameras take milliseconds to parse, and a list of
    // them looks each one up by position several times.
    Config parsed_;
    std::optional<FileStamp> parsedStamp_;
    std::optional<std::string> error_;
    std::string lastReported_;
    std::string openFailure_;
    StallRule stallRule_;
    std::shared_ptr<ControlStore> controlStore_ = std::make_shared<ControlStore>();
};

} // namespace lensorva::simulated
