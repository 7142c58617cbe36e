// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/simulated/simulated_controls.h"

#include "platform/simulated/simulated_config.h"

#include <fstream>

namespace lensorva::simulated {

namespace {

// A linear search: a key's position in the array is its property number.
template <size_t N> std::optional<int> IndexOf(const std::array<const char*, N>& keys, const std::string& key)
{
    for (size_t i = 0; i < N; ++i)
        if (key == keys[i])
            return static_cast<int>(i);
    return std::nullopt;
}

// A property outside its group's count gives nullptr, which callers take as "no such control".
const char* KeyOf(ControlGroupKind group, int property)
{
    if (group == ControlGroupKind::VideoProcAmp)
        return property >= 0 && property < VideoProcAmpPropertyCount ? kVideoProcAmpKeys[static_cast<size_t>(property)]
                                                                     : nullptr;
    return property >= 0 && property < CameraControlPropertyCount ? kCameraControlKeys[static_cast<size_t>(property)]
                                                                  : nullptr;
}

// Device control ids place CameraControl properties 0x100 above VideoProcAmp ones and add 0x80 for
// the automatic switch: CameraControl property 3's auto switch is 0x100 + 3 + 0x80 = 0x183.
constexpr unsigned kCameraControlIdBase = 0x100;
constexpr unsigned kAutoSwitchBit = 0x80;

} // namespace

// Any group other than VideoProcAmp is named CameraControl.
const char* GroupName(ControlGroupKind group)
{
    return group == ControlGroupKind::VideoProcAmp ? "VideoProcAmp" : "CameraControl";
}

std::optional<int> PropertyOfKey(ControlGroupKind group, const std::string& key)
{
    return group == ControlGroupKind::VideoProcAmp ? IndexOf(kVideoProcAmpKeys, key) : IndexOf(kCameraControlKeys, key);
}

// A state set during the run wins; otherwise the file's held state; otherwise the range's default,
// automatic when the caps offer it. The lock lets these reads run alongside Put and KeepOnly.
ControlStore::State ControlStore::get(const Key& key, const ControlRange& range,
                                      const std::optional<ControlState>& initial) const
{
    const std::lock_guard lock(FMutex);
    if (const auto it = FStates.find(key); it != FStates.end())
        return it->second;
    if (initial)
        return {initial->Value, initial->Flags};
    return {range.Default, (range.CapsFlags & ControlFlagAuto) ? ControlFlagAuto : ControlFlagManual};
}

void ControlStore::Put(const Key& key, State state)
{
    const std::lock_guard lock(FMutex);
    FStates[key] = state;
}

// Drops the stored states of every camera whose key is not in the set.
void ControlStore::KeepOnly(const std::set<std::string>& cameras)
{
    const std::lock_guard lock(FMutex);
    std::erase_if(FStates, [&](const auto& entry) { return !cameras.contains(entry.first.camera); });
}

// A serial makes the key; without one, the name and its count among earlier cameras of that name
// do. Two "Cam" without serials become "name/Cam#0" and "name/Cam#1"; a nameless camera gives
// "name/#" and the count.
std::string CameraKey(const Camera& camera, int occurrence)
{
    if (!camera.serial.empty())
        return "serial/" + camera.serial;
    return "name/" + camera.name.value_or(std::string()) + "#" + std::to_string(occurrence);
}

// Nullopt both for a property outside the group and for a control whose file entry gave neither
// "value" nor "auto".
std::optional<ControlState> HeldState(const Camera& camera, ControlGroupKind group, int property)
{
    const char* key = KeyOf(group, property);
    const auto& held = group == ControlGroupKind::VideoProcAmp ? camera.videoProcAmpHeld : camera.cameraControlHeld;
    if (!key)
        return std::nullopt;
    const auto it = held.find(key);
    return it == held.end() ? std::nullopt : std::optional<ControlState>(it->second);
}

ControlGroup::ControlGroup(std::string cameraKey, std::string cameraName, ControlGroupKind group,
                           std::map<std::string, ControlRange> ranges, std::map<std::string, ControlState> held,
                           std::string tracePath, std::shared_ptr<ControlStore> store, std::function<bool()> present)
    : FCameraKey(std::move(cameraKey)), FCameraName(std::move(cameraName)), FGroup(group), FRanges(std::move(ranges)),
      FHeld(std::move(held)), FTracePath(std::move(tracePath)), FStore(std::move(store)), FPresent(std::move(present))
{
}

// Nullopt for a property outside the group or one the file does not configure for this camera.
std::optional<ControlRange> ControlGroup::GetRange(int property)
{
    const char* key = KeyOf(FGroup, property);
    if (!key)
        return std::nullopt;
    const auto it = FRanges.find(key);
    if (it == FRanges.end())
        return std::nullopt;
    return it->second;
}

std::optional<ControlState> ControlGroup::Initial(int property) const
{
    const char* key = KeyOf(FGroup, property);
    const auto it = key ? FHeld.find(key) : FHeld.end();
    return it == FHeld.end() ? std::nullopt : std::optional<ControlState>(it->second);
}

// Every attempt is traced before validation, so rejected writes appear in the trace too. Flags
// must be exactly auto or manual, offered by the caps, and the value within min and max; the step
// is not checked. The state is stored under the camera's key in the shared store.
bool ControlGroup::Set(int property, int32_t value, int32_t flags)
{
    Trace(property, value, flags);
    const auto range = GetRange(property);
    if (!range)
        return false;
    if (flags != ControlFlagAuto && flags != ControlFlagManual)
        return false;
    if ((range->CapsFlags & flags) == 0)
        return false;
    if (value < range->Min || value > range->Max)
        return false;
    FStore->Put(StoreKey(property), {value, flags});
    return true;
}

// The range comes from the file; the state follows the store's order of store, then file, then
// default.
std::optional<ControlState> ControlGroup::Get(int property)
{
    const auto range = GetRange(property);
    if (!range)
        return std::nullopt;
    const ControlStore::State state = FStore->get(StoreKey(property), *range, Initial(property));
    return ControlState{state.value, state.flags};
}

// Without a presence check the group always counts as connected.
bool ControlGroup::Connected()
{
    return !FPresent || FPresent();
}

// Opens the trace file for each call and appends one tab-separated line: camera name, group,
// property, value, flags.
void ControlGroup::Trace(int property, int32_t value, int32_t flags) const
{
    if (FTracePath.empty())
        return;
    std::ofstream file(FTracePath, std::ios::app | std::ios::binary);
    file << FCameraName << '\t' << GroupName(FGroup) << '\t' << property << '\t' << value << '\t' << flags << '\n';
}

unsigned EncodeDeviceControlId(DeviceControlId id)
{
    return (id.group == ControlGroupKind::CameraControl ? kCameraControlIdBase : 0u) +
           static_cast<unsigned>(id.property) + (id.autoSwitch ? kAutoSwitchBit : 0u);
}

// Ids of 0x200 or more are rejected; ids below 0x100 leave the group as DeviceControlId's default.
// 0x183 decodes to CameraControl, automatic switch, property 3.
std::optional<DeviceControlId> DecodeDeviceControlId(unsigned id)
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
    // A property number with no control name in its group is rejected.
    if (!KeyOf(decoded.group, decoded.property))
        return std::nullopt;
    return decoded;
}

// Nothing is listed for a camera without property pages or without a name. Each configured control
// gives an integer entry, inactive while automatic, and a second boolean "Name, Auto" entry only
// when it offers both modes. Values come from the store, so they reflect earlier Set calls.
std::vector<DeviceControlInfo> ListDeviceControls(const Camera& camera, const std::string& cameraKey,
                                                  const ControlStore& store)
{
    std::vector<DeviceControlInfo> controls;
    if (!camera.propertyPages || !camera.name)
        return controls;
    const auto addGroup = [&](ControlGroupKind group, const std::optional<std::map<std::string, ControlRange>>& ranges,
                              int count) {
        if (!ranges)
            return;
        for (int property = 0; property < count; ++property) {
            const char* key = KeyOf(group, property);
            // The key is never null here, since property stays below the group's count.
            const auto it = ranges->find(key);
            if (it == ranges->end())
                continue;
            const ControlRange& range = it->second;
            const auto state = store.get({cameraKey, group, property}, range, HeldState(camera, group, property));
            DeviceControlInfo value;
            value.id = EncodeDeviceControlId({group, property, false});
            value.name = key;
            value.kind = DeviceControlInfo::Kind::Integer;
            value.minimum = range.Min;
            value.maximum = range.Max;
            value.step = range.SteppingDelta;
            value.defaultValue = range.Default;
            value.value = state.value;
            value.inactive = state.flags == ControlFlagAuto;
            controls.push_back(value);
            // A control offering only one mode has no switch to list.
            if (range.CapsFlags != (ControlFlagAuto | ControlFlagManual))
                continue;
            DeviceControlInfo automatic;
            automatic.id = EncodeDeviceControlId({group, property, true});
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
