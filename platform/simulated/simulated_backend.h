#pragma once

#include "platform/camera_backend.h"
#include "platform/simulated/simulated_config.h"
#include "platform/simulated/simulated_controls.h"
#include "platform/stream_recovery.h"

#include <optional>
#include <string>

namespace lensorva::simulated {

// Cameras described in a JSON file. The file is read anew on every enumeration,
// so editing it while the program runs plugs and unplugs cameras.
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
    std::optional<CatalogueControlLink> catalogueControl(unsigned deviceControlId) override;

    const std::string& configPath() const { return configPath_; }
    // When the streams opened from now on count as stalled and how they restart.
    void setStallRule(const StallRule& rule) { stallRule_ = rule; }

protected:
    // The current file; an unreadable file counts as no cameras and records an error.
    Config load();
    // The named cameras only, in file order: the positions every caller uses.
    std::optional<Camera> camera(int index);
    // The same camera with the trace file named in the file.
    std::optional<std::pair<Camera, std::string>> cameraAndTrace(int index);

private:
    std::string configPath_;
    std::optional<std::string> error_;
    std::string lastReported_;
    std::string openFailure_;
    StallRule stallRule_;
    std::shared_ptr<ControlStore> controlStore_ = std::make_shared<ControlStore>();
};

} // namespace lensorva::simulated
