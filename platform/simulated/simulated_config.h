// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/camera_backend.h"
#include "platform/camera_controls.h"

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lensorva::simulated {

// The largest width and height a format of the file may have.
inline constexpr int kMaxFrameSide = 8192;

// One camera of the simulated-camera file.
struct Camera {
    std::optional<std::string> name; // nullopt: the device's name cannot be read
    std::string serial;              // empty: the device reports none
    double fps = 30.0;
    std::vector<CameraFormat> formats;
    // The frame rates of each format (same order as `formats`), highest first; a format
    // the file gives none for offers the camera's `fps` only.
    std::vector<std::vector<double>> frameRates;
    // Absent group: the device lacks that interface. Keys are the short control
    // names ("Brightness", "Focus", ...).
    std::optional<std::map<std::string, ControlRange>> videoProcAmp;
    std::optional<std::map<std::string, ControlRange>> cameraControl;
    // What the camera holds when it is opened, for the controls that give "value" or
    // "auto"; any other control holds its default, automatic where it offers that mode.
    std::map<std::string, ControlState> videoProcAmpHeld;
    std::map<std::string, ControlState> cameraControlHeld;
    bool propertyPages = true;
    bool busy = false;
    // Where the Focus control is sharp; frames blur with the distance from it. Absent:
    // frames are always sharp.
    std::optional<int> bestFocus;
    // After this many frames since its stream (re)started the camera sends nothing
    // more, as a USB camera after a transfer error, until the stream restarts. Absent:
    // frames never stop.
    std::optional<int> stallAfter;
};

struct Config {
    std::vector<Camera> cameras;
    std::string trace; // empty: no trace file
};

class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses the text of a simulated-camera file; throws ConfigError with a message
// that names the offending member.
Config ParseConfig(const std::string& text);

// Reads and parses a file (a Qt resource path such as ":/x.json" works too).
Config LoadConfig(const std::string& path);

} // namespace lensorva::simulated
