// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/camera_controls.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace lensorva::simulated {

struct Camera;

enum class ControlGroupKind { VideoProcAmp, CameraControl };

// The group's name in the trace file: "VideoProcAmp" or "CameraControl".
const char* GroupName(ControlGroupKind group);

// The keys of the camera file's control groups, indexed by property id.
inline constexpr std::array<const char*, VideoProcAmpPropertyCount> kVideoProcAmpKeys = {
    "Brightness",  "Contrast",     "Hue",
    "Saturation",  "Sharpness",    "Gamma",
    "ColorEnable", "WhiteBalance", "BacklightCompensation",
    "Gain"};
inline constexpr std::array<const char*, CameraControlPropertyCount> kCameraControlKeys = {
    "Pan", "Tilt", "Roll", "Zoom", "Exposure", "Iris", "Focus"};

// The property id of a key of the camera file; nullopt for a name no device has.
std::optional<int> PropertyOfKey(ControlGroupKind group, const std::string& key);

// What the simulated devices hold between writes: the last accepted value and mode of
// each control, by camera (its stable key, see `cameraKey`), so that a camera keeps its
// values when others are plugged in ahead of it. Streams read it from their own threads
// (a camera's focus blurs its frames).
class ControlStore {
public:
    struct Key {
        std::string camera; // the camera's stable key
        ControlGroupKind group = ControlGroupKind::VideoProcAmp;
        int property = 0;
        auto operator<=>(const Key&) const = default;
    };
    struct State {
        int32_t value = 0;
        int32_t flags = 0;
    };
    // The held state; before any write, what the camera file says it holds (`initial`),
    // else the control's default in the mode its capabilities prefer.
    State get(const Key& key, const ControlRange& range, const std::optional<ControlState>& initial = {}) const;
    void Put(const Key& key, State state);
    // Forgets what the cameras not among `cameras` (their keys) held.
    void KeepOnly(const std::set<std::string>& cameras);

private:
    mutable std::mutex FMutex;
    std::map<Key, State> FStates;
};

// What tells a simulated camera apart from every other while it is in the file: its
// serial, else its name and how many cameras of that name come before it.
std::string CameraKey(const Camera& camera, int occurrence);

// What the camera file says a control holds when the camera is opened; nullopt: its default.
std::optional<ControlState> HeldState(const Camera& camera, ControlGroupKind group, int property);

// One control group of a simulated camera. Every write is appended to the trace file
// (when one is named), also a write that the device refuses.
class ControlGroup final : public IControlInterface {
public:
    // `present` tells whether the camera is still in the file.
    ControlGroup(std::string cameraKey, std::string cameraName, ControlGroupKind group,
                 std::map<std::string, ControlRange> ranges, std::map<std::string, ControlState> held,
                 std::string tracePath, std::shared_ptr<ControlStore> store, std::function<bool()> present = {});

    std::optional<ControlRange> GetRange(int property) override;
    // Refuses an unknown control, a flag other than auto or manual, a mode the control
    // does not offer and a value outside its range.
    bool Set(int property, int32_t value, int32_t flags) override;
    // What the device holds: the last accepted write, else what the file says it holds.
    std::optional<ControlState> Get(int property) override;
    bool Connected() override;

private:
    void Trace(int property, int32_t value, int32_t flags) const;
    ControlStore::Key StoreKey(int property) const { return {FCameraKey, FGroup, property}; }
    std::optional<ControlState> Initial(int property) const;

    std::string FCameraKey;
    std::string FCameraName;
    ControlGroupKind FGroup;
    std::map<std::string, ControlRange> FRanges;
    std::map<std::string, ControlState> FHeld;
    std::string FTracePath;
    std::shared_ptr<ControlStore> FStore;
    std::function<bool()> FPresent;
};

// The controls of the settings dialog: each control of both groups as an integer, and
// an auto switch beside each control that offers both modes. Ids encode group, property
// and switch (see `decodeDeviceControlId`).
std::vector<DeviceControlInfo> ListDeviceControls(const Camera& camera, const std::string& key,
                                                  const ControlStore& store);

struct DeviceControlId {
    ControlGroupKind group = ControlGroupKind::VideoProcAmp;
    int property = 0;
    bool autoSwitch = false;
};
unsigned EncodeDeviceControlId(DeviceControlId id);
std::optional<DeviceControlId> DecodeDeviceControlId(unsigned id);

} // namespace lensorva::simulated
