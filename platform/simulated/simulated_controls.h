#pragma once

#include "platform/camera_controls.h"

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace lensorva::simulated {

struct Camera;

enum class ControlGroupKind { VideoProcAmp, CameraControl };

// The group's name in the trace file: "VideoProcAmp" or "CameraControl".
const char* groupName(ControlGroupKind group);

// The keys of the camera file's control groups, indexed by property id.
inline constexpr std::array<const char*, VideoProcAmpPropertyCount> kVideoProcAmpKeys = {
    "Brightness", "Contrast", "Hue", "Saturation", "Sharpness", "Gamma", "ColorEnable",
    "WhiteBalance", "BacklightCompensation", "Gain"};
inline constexpr std::array<const char*, CameraControlPropertyCount> kCameraControlKeys = {
    "Pan", "Tilt", "Roll", "Zoom", "Exposure", "Iris", "Focus"};

// The property id of a key of the camera file; nullopt for a name no device has.
std::optional<int> propertyOfKey(ControlGroupKind group, const std::string& key);

// What the simulated devices hold between writes: the last accepted value and mode of
// each control. The camera file only describes ranges, and is re-read on every call.
// Streams read it from their own threads (a camera's focus blurs its frames).
class ControlStore {
public:
    struct Key {
        int camera = 0;       // position in the camera list
        std::string name;     // and its name, so another camera at that position starts afresh
        ControlGroupKind group = ControlGroupKind::VideoProcAmp;
        int property = 0;
        auto operator<=>(const Key&) const = default;
    };
    struct State {
        int32_t value = 0;
        int32_t flags = 0;
    };
    // The held state, or the control's default in the mode its capabilities prefer.
    State get(const Key& key, const ControlRange& range) const;
    void put(const Key& key, State state);

private:
    mutable std::mutex mutex_;
    std::map<Key, State> states_;
};

// One control group of a simulated camera. Every write is appended to the trace file
// (when one is named), also a write that the device refuses.
class ControlGroup final : public IControlInterface {
public:
    ControlGroup(int cameraPosition, std::string cameraName, ControlGroupKind group,
                 std::map<std::string, ControlRange> ranges, std::string tracePath,
                 std::shared_ptr<ControlStore> store);

    std::optional<ControlRange> GetRange(int property) override;
    // Refuses an unknown control, a flag other than auto or manual, a mode the control
    // does not offer and a value outside its range.
    bool Set(int property, int32_t value, int32_t flags) override;
    // What the device holds: the last accepted write, else the default in its preferred mode.
    std::optional<ControlState> Get(int property) override;

private:
    void trace(int property, int32_t value, int32_t flags) const;

    int cameraPosition_;
    std::string cameraName_;
    ControlGroupKind group_;
    std::map<std::string, ControlRange> ranges_;
    std::string tracePath_;
    std::shared_ptr<ControlStore> store_;
};

// The controls of the settings dialog: each control of both groups as an integer, and
// an auto switch beside each control that offers both modes. Ids encode group, property
// and switch (see `decodeDeviceControlId`).
std::vector<DeviceControlInfo> listDeviceControls(const Camera& camera, int position,
                                                   const ControlStore& store);

struct DeviceControlId {
    ControlGroupKind group = ControlGroupKind::VideoProcAmp;
    int property = 0;
    bool autoSwitch = false;
};
unsigned encodeDeviceControlId(DeviceControlId id);
std::optional<DeviceControlId> decodeDeviceControlId(unsigned id);

} // namespace lensorva::simulated
