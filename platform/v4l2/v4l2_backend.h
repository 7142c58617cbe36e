// SPDX-License-Identifier: GPL-3.0-or-later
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

    std::vector<std::string> CameraNames() override;
    std::vector<CameraFormat> Formats(int index) override;
    std::unique_ptr<ICaptureStream> OpenCapture(int index) override;
    std::string OpenFailure() const override { return FOpenFailure; }
    std::vector<NodeHolder> Holders(int index) override;
    std::vector<std::string> DeniedNodes() const override { return FDeniedNodes; }
    std::optional<CameraControlInterfaces> Controls(int index) override;
    std::vector<DeviceControlInfo> DeviceControls(int index) override;
    std::vector<double> FrameRates(int index, const CameraFormat& format) override;
    bool SetDeviceControl(int index, unsigned id, long long value) override;
    std::unique_ptr<IDeviceMonitor> CreateMonitor() override;
    std::unique_ptr<IControlWatch> WatchControls(int index, const CameraControlInterfaces& controls) override;
    std::string CameraIdentity(int index) override;
    std::string CameraId(int index) override;
    std::vector<std::string> CameraIds() override;
    std::optional<CatalogueControlLink> CatalogueControl(unsigned deviceControlId) override;
    // Nodes that could not be opened at the last listing and what capture streams
    // met, one line each, oldest first.
    std::optional<std::string> TakeError() override;
    std::unique_ptr<IDeviceSettings> OpenDeviceSettings(int index) override;
    // When the streams opened from now on count as stalled and how they restart.
    void SetStallRule(const StallRule& rule) { FStallRule = rule; }

    struct Camera {
        std::string node;
        std::string name;
    };
    // The one enumeration that every position refers to. With `report`, nodes
    // that exist but cannot be opened are reported through `takeError`.
    std::vector<Camera> Cameras(bool report = false);

    // Lines for the window's log, from any thread.
    class Messages {
    public:
        void Add(std::string line);
        std::optional<std::string> Take();

    private:
        std::mutex FMutex;
        std::deque<std::string> FLines;
    };

protected:
    // The device node of camera `index`, opened; nullptr when out of range or gone.
    std::unique_ptr<Device> OpenCamera(int index);
    // The device node of camera `index`; nullopt when out of range.
    std::optional<std::string> NodeOf(int index);
    IIo& Io() { return *FIo; }
    // The capture stream of one device node; nullptr when it cannot be opened.
    virtual std::unique_ptr<ICaptureStream> OpenCaptureNode(const std::string& node);

    Messages& MessageQueue() { return *FMessages; }

private:
    std::shared_ptr<IIo> FIo;
    std::string FOpenFailure;
    std::vector<std::string> FDeniedNodes; // of the last listing that reported
    StallRule FStallRule;
    std::shared_ptr<Messages> FMessages = std::make_shared<Messages>();
};

} // namespace lensorva::v4l2
