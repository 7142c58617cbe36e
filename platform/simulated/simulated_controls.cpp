#include "platform/simulated/simulated_controls.h"

#include "platform/simulated/simulated_config.h"

#include <fstream>

namespace lensorva::simulated {

namespace {

template <size_t N>
std::optional<int> indexOf(const std::array<const char*, N>& keys, const std::string& key)
{
    for (size_t i = 0; i < N; ++i)
        if (key == keys[i])
            return static_cast<int>(i);
    return std::nullopt;
}

const char* keyOf(ControlGroupKind group, int property)
{
    if (group == ControlGroupKind::VideoProcAmp)
        return property >= 0 && property < VideoProcAmpPropertyCount
                   ? kVideoProcAmpKeys[static_cast<size_t>(property)]
                   : nullptr;
    return property >= 0 && property < CameraControlPropertyCount
               ? kCameraControlKeys[static_cast<size_t>(property)]
               : nullptr;
}

constexpr unsigned kCameraControlIdBase = 0x100;
constexpr unsigned kAutoSwitchBit = 0x80;

} // namespace

const char* groupName(ControlGroupKind group)
{
    return group == ControlGroupKind::VideoProcAmp ? "VideoProcAmp" : "CameraControl";
}

std::optional<int> propertyOfKey(ControlGroupKind group, const std::string& key)
{
    return group == ControlGroupKind::VideoProcAmp ? indexOf(kVideoProcAmpKeys, key)
                                                   : indexOf(kCameraControlKeys, key);
}

ControlStore::State ControlStore::get(const Key& key, const ControlRange& range) const
{
    const std::lock_guard lock(mutex_);
    if (const auto it = states_.find(key); it != states_.end())
        return it->second;
    return {range.Default, (range.CapsFlags & ControlFlagAuto) ? ControlFlagAuto : ControlFlagManual};
}

void ControlStore::put(const Key& key, State state)
{
    const std::lock_guard lock(mutex_);
    states_[key] = state;
}

ControlGroup::ControlGroup(int cameraPosition, std::string cameraName, ControlGroupKind group,
                           std::map<std::string, ControlRange> ranges, std::string tracePath,
                           std::shared_ptr<ControlStore> store)
    : cameraPosition_(cameraPosition), cameraName_(std::move(cameraName)), group_(group),
      ranges_(std::move(ranges)), tracePath_(std::move(tracePath)), store_(std::move(store))
{
}

std::optional<ControlRange> ControlGroup::GetRange(int property)
{
    const char* key = keyOf(group_, property);
    if (!key)
        return std::nullopt;
    const auto it = ranges_.find(key);
    if (it == ranges_.end())
        return std::nullopt;
    return it->second;
}

bool ControlGroup::Set(int property, int32_t value, int32_t flags)
{
    trace(property, value, flags);
    const auto range = GetRange(property);
    if (!range)
        return false;
    if (flags != ControlFlagAuto && flags != ControlFlagManual)
        return false;
    if ((range->CapsFlags & flags) == 0)
        return false;
    if (value < range->Min || value > range->Max)
        return false;
    store_->put({cameraPosition_, cameraName_, group_, property}, {value, flags});
    return true;
}

std::optional<ControlState> ControlGroup::Get(int property)
{
    const auto range = GetRange(property);
    if (!range)
        return std::nullopt;
    const ControlStore::State state = store_->get({cameraPosition_, cameraName_, group_, property}, *range);
    return ControlState{state.value, state.flags};
}

void ControlGroup::trace(int property, int32_t value, int32_t flags) const
{
    if (tracePath_.empty())
        return;
    std::ofstream file(tracePath_, std::ios::app | std::ios::binary);
    file << cameraName_ << '\t' << groupName(group_) << '\t' << property << '\t' << value << '\t'
         << flags << '\n';
}

unsigned encodeDeviceControlId(DeviceControlId id)
{
    return (id.group == ControlGroupKind::CameraControl ? kCameraControlIdBase : 0u) +
           static_cast<unsigned>(id.property) + (id.autoSwitch ? kAutoSwitchBit : 0u);
}

std::optional<DeviceControlId> decodeDeviceControlId(unsigned id)
{
    DeviceControlId decoded;
    if (id >= 2 * kCameraControlIdBase)
        return std::nullopt;
    if (id >= kCameraControlIdBase) {
        decoded.group = ControlGroupKind::CameraControl;
        id -= kCameraControlIdBase;
    }
    decoded.autoSwitch = (id & kAutoSwitchBit) != 0;
    decoded.property = static_cast<int>(id & ~kAutoSwitchBit);
    if (!keyOf(decoded.group, decoded.property))
        return std::nullopt;
    return decoded;
}

std::vector<DeviceControlInfo> listDeviceControls(const Camera& camera, int position,
                                                   const ControlStore& store)
{
    std::vector<DeviceControlInfo> controls;
    if (!camera.propertyPages || !camera.name)
        return controls;
    const auto addGroup = [&](ControlGroupKind group,
                              const std::optional<std::map<std::string, ControlRange>>& ranges,
                              int count) {
        if (!ranges)
            return;
        for (int property = 0; property < count; ++property) {
            const char* key = keyOf(group, property);
            const auto it = ranges->find(key);
            if (it == ranges->end())
                continue;
            const ControlRange& range = it->second;
            const auto state = store.get({position, *camera.name, group, property}, range);
            DeviceControlInfo value;
            value.id = encodeDeviceControlId({group, property, false});
            value.name = key;
            value.kind = DeviceControlInfo::Kind::Integer;
            value.minimum = range.Min;
            value.maximum = range.Max;
            value.step = range.SteppingDelta;
            value.defaultValue = range.Default;
            value.value = state.value;
            value.inactive = state.flags == ControlFlagAuto;
            controls.push_back(value);
            if (range.CapsFlags != (ControlFlagAuto | ControlFlagManual))
                continue;
            DeviceControlInfo automatic;
            automatic.id = encodeDeviceControlId({group, property, true});
            automatic.name = std::string(key) + ", Auto";
            automatic.kind = DeviceControlInfo::Kind::Boolean;
            automatic.maximum = 1;
            automatic.defaultValue = 1;
            automatic.value = state.flags == ControlFlagAuto ? 1 : 0;
            controls.push_back(automatic);
        }
    };
    addGroup(ControlGroupKind::VideoProcAmp, camera.videoProcAmp, VideoProcAmpPropertyCount);
    addGroup(ControlGroupKind::CameraControl, camera.cameraControl, CameraControlPropertyCount);
    return controls;
}

} // namespace lensorva::simulated
