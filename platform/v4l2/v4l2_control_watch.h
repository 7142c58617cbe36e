// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/control_watch.h"
#include "platform/owned_thread.h"
#include "platform/unique_fd.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace lensorva {
struct CameraControlInterfaces;
}

namespace lensorva::v4l2 {

class Device;
class IIo;

// The control events of the node that the catalogue's control groups write through.
// Events belong to the file handle and a handle hears no echo of its own writes, so
// every event is another program or the camera. One thread sleeps in poll on the node
// and a stop eventfd; it wakes only for an event, a stop or the device going.
class ControlWatch final : public IControlWatch {
public:
    // nullptr when the groups are not V4L2's or not one control could be subscribed.
    static std::unique_ptr<ControlWatch> Start(std::shared_ptr<IIo> io, const CameraControlInterfaces& controls);
    ~ControlWatch() override;

private:
    using CatalogueControl = std::pair<bool, int>; // camera-control group, property
    ControlWatch(std::shared_ptr<IIo> io, std::shared_ptr<Device> device,
                 std::map<uint32_t, std::vector<CatalogueControl>> controls, platform::UniqueFd wake);
    void Run(std::stop_token stop);
    void Report(const std::vector<uint32_t>& ids);

    std::shared_ptr<IIo> FIo; // outlives the device, which closes through it
    std::shared_ptr<Device> FDevice;
    std::map<uint32_t, std::vector<CatalogueControl>> FControls; // by V4L2 id (value or auto switch)
    platform::UniqueFd FWake;
    OwnedThread FThread; // last: stops before the rest goes
};

} // namespace lensorva::v4l2
