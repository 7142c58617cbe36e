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

ControlStore::State ControlStore::get(const Key& key, const ControlRange& range,
                                      const std::optional<ControlState>& initial) const
{
    const std::lock_guard lock(mutex_);
    if (const auto it = states_.find(key); it != states_.end())
        return it->second;
    if (initial)
        return {initial->Value, initial->Flags};
    return {range.Default, (range.CapsFlags & ControlFlagAuto) ? ControlFlagAuto : ControlFlagManual};
}

void ControlStore::put(const Key& key, State state)
{
    const std::lock_guard lock(mutex_);
    states_[key] = state;
}

void ControlStore::keepOnly(const std::set<std::string>& cameras)
{
    const std::lock_guard lock(mutex_);
    std::erase_if(states_, [&](const auto& entry) { return !cameras.contains(entry.first.camera); });
}

std::string cameraKey(const Camera& camera, int occurrence)
{
    if (!camera.serial.empty())
        return "serial/" + camera.serial;
    return "name/" + camera.name.value_or(std::string()) + "#" + std::to_string(occurrence);
}

std::optional<ControlState> heldState(const Camera& camera, ControlGroupKind group, int property)
{
    const char* key = keyOf(group, property);
    const auto& held = group == ControlGroupKind::VideoProcAmp ? camera.videoProcAmpHeld : camera.cameraControlHeld;
    if (!key)
        return std::nullopt;
    const auto it = held.find(key);
    return it == held.end() ? std::nullopt : std::optional<ControlState>(it->second);
}

ControlGroup::ControlGroup(std::string cameraKey, std::string cameraName, ControlGroupKind group,
                           std::map<std::string, ControlRange> ranges, std::map<std::string, ControlState> held,
                           std::string tracePath, std::shared_ptr<ControlStore> store, std::function<bool()> present)
    : cameraKey_(std::move(cameraKey)), cameraName_(std::move(cameraName)), group_(group),
      ranges_(std::move(ranges)), held_(std::move(held)), tracePath_(std::move(tracePath)),
      store_(std::move(store)), present_(std::move(present))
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

std::optional<ControlState> ControlGroup::initial(int property) const
{
    const char* key = keyOf(group_, property);
    const auto it = key ? held_.find(key) : held_.end();
    return it == held_.end() ? std::nullopt : std::optional<ControlState>(it->second);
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
    store_->put(storeKey(property), {value, flags});
    return true;
}

std::optional<ControlState> ControlGroup::Get(int property)
{
    const auto range = GetRange(property);
    if (!range)
        return std::nullopt;
    const ControlStore::State state = store_->get(storeKey(property), *range, initial(property));
    return ControlState{state.value, state.flags};
}

bool ControlGroup::connected()
{
    return !present_ || present_();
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

std::vector<DeviceControlInfo> listDeviceControls(const Camera& camera, const std::string& cameraKey,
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
            const auto state = store.get({cameraKey, group, property}, range, heldState(camera, group, property));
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
