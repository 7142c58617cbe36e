// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/v4l2/v4l2_control_watch.h"

#include "platform/camera_backend.h"
#include "platform/v4l2/v4l2_controls.h"
#include "platform/v4l2/v4l2_device.h"
#include "platform/v4l2/v4l2_io.h"

#include <QMetaObject>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace lensorva::v4l2 {

namespace {

// One slot per control: a burst of events comes out as few, and a runaway driver is cut off.
constexpr int kMostEventsPerWake = 4096;

} // namespace

// Gathers the V4L2 ids behind the catalogue's control groups, subscribes to each one, and starts a
// thread that waits for their events. It returns nullptr when no group is V4L2's, when no
// subscription succeeds, or when the eventfd or thread cannot be made.
std::unique_ptr<ControlWatch> ControlWatch::Start(std::shared_ptr<IIo> io, const CameraControlInterfaces& controls)
{
    std::shared_ptr<Device> device;
    std::map<uint32_t, std::vector<CatalogueControl>> watched;
    for (const auto& group : {controls.videoProcAmp, controls.cameraControl}) {
        // A group that is not a V4L2 ControlGroup is skipped. So is a group on a different node
        // from the first one found, so only one node is watched.
        const auto* v4l2Group = dynamic_cast<const ControlGroup*>(group.get());
        if (!v4l2Group || (device && device != v4l2Group->SharedDevice()))
            continue;
        device = v4l2Group->SharedDevice();
        const bool cameraControl = v4l2Group->Kind() == ControlGroupKind::CameraControl;
        const int count = cameraControl ? int{CameraControlPropertyCount} : int{VideoProcAmpPropertyCount};
        for (int property = 0; property < count; ++property) {
            // The loop stays below the count the mapping table is sized by, so the mapping always
            // has a value here.
            const auto mapping = MappingOf(v4l2Group->Kind(), property);
            // Both the value id and its auto switch are watched. Id 0 means no such control, and
            // QueryControl drops ids the device lacks.
            for (const uint32_t id : {mapping->valueId, mapping->autoId})
                if (id != 0 && device->QueryControl(id))
                    watched[id].emplace_back(cameraControl, property);
        }
    }
    if (!device)
        return nullptr;
    // One subscription per control (uvcvideo refuses id 0 for "all"); the state now is
    // known already, so none is sent at once.
    std::erase_if(watched, [&](const auto& entry) { return !device->SubscribeControl(entry.first, false); });
    // Controls whose subscription failed were erased above; with none left there is nothing to
    // wait for.
    if (watched.empty())
        return nullptr;
    // The eventfd is readable only after the stop callable writes to it, which is what makes Run's
    // endless poll return.
    platform::UniqueFd wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!wake)
        return nullptr;
    auto watch = std::unique_ptr<ControlWatch>(
        new ControlWatch(std::move(io), std::move(device), std::move(watched), std::move(wake)));
    // The fd number is copied out so the stop callable does not reach into the watch.
    const int wakeFd = watch->FWake.get();
    // The body gets a raw pointer, which is usable because the destructor stops the thread before
    // any member goes. The second callable writes 1 to the eventfd to wake the poll.
    if (!watch->FThread.Start([raw = watch.get()](std::stop_token stop) { raw->Run(stop); },
                              [wakeFd] {
                                  const uint64_t one = 1;
                                  // A failed write is ignored.
                                  [[maybe_unused]] const auto written = ::write(wakeFd, &one, sizeof one);
                              }))
        return nullptr;
    return watch;
}

ControlWatch::ControlWatch(std::shared_ptr<IIo> io, std::shared_ptr<Device> device,
                           std::map<uint32_t, std::vector<CatalogueControl>> controls, platform::UniqueFd wake)
    : FIo(std::move(io)), FDevice(std::move(device)), FControls(std::move(controls)), FWake(std::move(wake))
{
}

ControlWatch::~ControlWatch()
{
    // Stops the worker explicitly, before FDevice and FWake, which Run uses, are destroyed.
    FThread.Stop();
}

void ControlWatch::Run(std::stop_token stop)
{
    while (!stop.stop_requested()) {
        // Timeout -1 means no timeout: the thread sleeps until a control event, a stop, or an
        // error on the node.
        const auto ready = FDevice->Wait(POLLPRI, FWake.get(), -1);
        if (!ready) {
            // A signal only interrupts poll, so it waits again; any other poll failure ends the
            // thread.
            if (errno == EINTR)
                continue;
            return;
        }
        // Any readiness on the eventfd means a stop was requested.
        if (ready->wake != 0)
            return;
        // Gone (or a node that cannot say): a replugged camera gets a watch of its own.
        if (ready->device & (POLLERR | POLLHUP | POLLNVAL))
            return;
        // Readiness other than POLLPRI carries no control event.
        if (!(ready->device & POLLPRI))
            continue;
        std::vector<uint32_t> ids;
        // The queue is drained up to the cap. Ids are de-duplicated linearly, so a burst on one
        // control yields one id.
        for (int read = 0; read < kMostEventsPerWake; ++read) {
            const auto event = FDevice->NextControlEvent();
            // Ends on an empty queue (the node is non-blocking) or on an event that is not a
            // control event.
            if (!event)
                break;
            if (std::find(ids.begin(), ids.end(), event->id) == ids.end())
                ids.push_back(event->id);
        }
        // Report runs on the watch's own thread through the event loop. The ids are captured by
        // copy. With `this` as the context object, Qt drops the call if the watch is destroyed
        // first.
        if (!ids.empty())
            QMetaObject::invokeMethod(
                this, [this, ids] { Report(ids); }, Qt::QueuedConnection);
    }
}

void ControlWatch::Report(const std::vector<uint32_t>& ids)
{
    // Example: the exposure value and EXPOSURE_AUTO both map to (true, 4); if both change, Changed
    // is emitted once for that entry.
    std::vector<CatalogueControl> changed;
    // Ids with no catalogue entry are ignored.
    for (const uint32_t id : ids)
        if (const auto it = FControls.find(id); it != FControls.end())
            for (const CatalogueControl& control : it->second)
                if (std::find(changed.begin(), changed.end(), control) == changed.end())
                    changed.push_back(control);
    for (const auto& [cameraControl, property] : changed)
        emit Changed(cameraControl, property);
}

} // namespace lensorva::v4l2
