// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/device_settings.h"

#include "platform/camera_backend.h"

namespace lensorva {

namespace {

// Keeps only the backend and the camera's position, not the device itself. Each call asks the
// backend afresh, so whatever camera sits at that index when the call is made is the one that
// answers.
class Indexed final : public IDeviceSettings {
public:
    Indexed(ICameraBackend& backend, int index) : FBackend(backend), FIndex(index) { }
    std::vector<DeviceControlInfo> Controls() override { return FBackend.DeviceControls(FIndex); }
    ControlWriteResult Set(unsigned id, long long value) override
    {
        return FBackend.SetDeviceControl(FIndex, id, value);
    }

private:
    ICameraBackend& FBackend;
    int FIndex;
};

} // namespace

std::unique_ptr<IDeviceSettings> IndexedDeviceSettings(ICameraBackend& backend, int index)
{
    return std::make_unique<Indexed>(backend, index);
}

} // namespace lensorva

namespace lensorva {

// Default for every backend: the dialog goes through this backend's DeviceControls and
// SetDeviceControl, which it holds by reference, so the backend must outlive the returned object.
std::unique_ptr<IDeviceSettings> ICameraBackend::OpenDeviceSettings(int index)
{
    return IndexedDeviceSettings(*this, index);
}

} // namespace lensorva
