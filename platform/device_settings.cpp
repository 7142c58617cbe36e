#include "platform/device_settings.h"

#include "platform/camera_backend.h"

namespace lensorva {

namespace {

class Indexed final : public IDeviceSettings {
public:
    Indexed(ICameraBackend& backend, int index) : backend_(backend), index_(index) {}
    std::vector<DeviceControlInfo> controls() override { return backend_.deviceControls(index_); }
    ControlWriteResult set(unsigned id, long long value) override
    {
        return backend_.setDeviceControl(index_, id, value);
    }

private:
    ICameraBackend& backend_;
    int index_;
};

} // namespace

std::unique_ptr<IDeviceSettings> IndexedDeviceSettings(ICameraBackend& backend, int index)
{
    return std::make_unique<Indexed>(backend, index);
}

} // namespace lensorva

namespace lensorva {

std::unique_ptr<IDeviceSettings> ICameraBackend::openDeviceSettings(int index)
{
    return IndexedDeviceSettings(*this, index);
}

} // namespace lensorva
