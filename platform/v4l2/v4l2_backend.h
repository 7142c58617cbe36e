#pragma once

#include "platform/camera_backend.h"
#include "platform/stream_recovery.h"
#include "platform/v4l2/v4l2_io.h"

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace lensorva::v4l2 {

class Device;

// Real cameras: every /dev/videoN node that can capture and has a name.
class Backend : public ICameraBackend {
public:
    explicit Backend(std::shared_ptr<IIo> io = std::make_shared<SystemIo>());

    std::vector<std::string> cameraNames() override;
    std::vector<CameraFormat> formats(int index) override;
    std::unique_ptr<ICaptureStream> openCapture(int index) override;
    std::string openFailure() const override { return openFailure_; }
    std::optional<CameraControlInterfaces> controls(int index) override;
    std::vector<DeviceControlInfo> deviceControls(int index) override;
    std::vector<double> frameRates(int index, const CameraFormat& format) override;
    bool setDeviceControl(int index, unsigned id, long long value) override;
    std::unique_ptr<IDeviceMonitor> createMonitor() override;
    std::string cameraIdentity(int index) override;
    std::string cameraId(int index) override;
    std::vector<std::string> cameraIds() override;
    std::optional<CatalogueControlLink> catalogueControl(unsigned deviceControlId) override;
    // Nodes that could not be opened at the last listing and what capture streams
    // met, one line each, oldest first.
    std::optional<std::string> takeError() override;
    std::unique_ptr<IDeviceSettings> openDeviceSettings(int index) override;
    // When the streams opened from now on count as stalled and how they restart.
    void setStallRule(const StallRule& rule) { stallRule_ = rule; }

    struct Camera {
        std::string node;
        std::string name;
    };
    // The one enumeration that every position refers to. With `report`, nodes
    // that exist but cannot be opened are reported through `takeError`.
    std::vector<Camera> cameras(bool report = false);

    // Lines for the window's log, from any thread.
    class Messages {
    public:
        void add(std::string line);
        std::optional<std::string> take();

    private:
        std::mutex mutex_;
        std::deque<std::string> lines_;
    };

protected:
    // The device node of camera `index`, opened; nullptr when out of range or gone.
    std::unique_ptr<Device> openCamera(int index);
    // The device node of camera `index`; nullopt when out of range.
    std::optional<std::string> nodeOf(int index);
    IIo& io() { return *io_; }
    // The capture stream of one device node; nullptr when it cannot be opened.
    virtual std::unique_ptr<ICaptureStream> openCaptureNode(const std::string& node);

    Messages& messageQueue() { return *messages_; }

private:
    std::shared_ptr<IIo> io_;
    std::string openFailure_;
    StallRule stallRule_;
    std::shared_ptr<Messages> messages_ = std::make_shared<Messages>();
};

} // namespace lensorva::v4l2
