// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/simulated/simulated_config.h"

#include "platform/simulated/simulated_controls.h"

#include <QFile>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>

namespace lensorva::simulated {

namespace {

using nlohmann::json;

// Every parse error goes through here, so messages read as a path then the problem, such as
// "cameras[0].formats[1].fps: must name at least one rate".
[[noreturn]] void Fail(const std::string& where, const std::string& what)
{
    throw ConfigError(where + ": " + what);
}

// The key must be present and hold a JSON integer; a number written with a fraction, such as 1.5,
// fails the integer test. The value must fit a 32-bit int.
int ReadInt(const json& object, const char* key, const std::string& where)
{
    const auto it = object.find(key);
    if (it == object.end())
        Fail(where, std::string("missing \"") + key + "\"");
    if (!it->is_number_integer())
        Fail(where + "." + key, "must be an integer");
    // An unsigned number above the signed range would wrap into a small value.
    if (it->is_number_unsigned() && it->get<unsigned long long>() > INT32_MAX)
        Fail(where + "." + key, "out of range");
    // Past the unsigned check any value fits a long long, so this range test is exact; for example
    // -3000000000 fails here.
    const auto value = it->get<long long>();
    if (value < INT32_MIN || value > INT32_MAX)
        Fail(where + "." + key, "out of range");
    return static_cast<int>(value);
}

// A format's "fps": one rate or an array of them, each above 0 and up to 1000; highest
// first, each once. Empty when the format gives none.
std::vector<double> ReadFrameRates(const json& format, const std::string& where)
{
    // An absent "fps" gives an empty list, meaning the format names no rates of its own.
    const auto it = format.find("fps");
    if (it == format.end())
        return {};
    // A single number is wrapped so one loop handles both shapes: 30 becomes [30]. An empty array
    // gives no rates and is caught below.
    const json list = it->is_array() ? *it : json::array({*it});
    std::vector<double> rates;
    for (const json& rate : list) {
        // The negated comparison rejects 0 and negative rates, so the allowed range is above 0 up
        // to and including 1000.
        if (!rate.is_number() || !(rate.get<double>() > 0) || rate.get<double>() > 1000)
            Fail(where + ".fps", "must be a number between 0 and 1000, or an array of them");
        rates.push_back(rate.get<double>());
    }
    if (rates.empty())
        Fail(where + ".fps", "must name at least one rate");
    // Sorting highest first puts equal rates next to each other, so unique removes every
    // duplicate: [30, 60, 30] becomes [60, 30, 30] and then [60, 30]. Equality is exact, so 29.97
    // and 29.970001 both stay.
    std::sort(rates.begin(), rates.end(), std::greater<>());
    rates.erase(std::unique(rates.begin(), rates.end()), rates.end());
    return rates;
}

// What a control holds when the camera is opened: "value" (default: the default) and
// "auto" (default: on where the control offers it); nullopt when it gives neither.
std::optional<ControlState> ReadHeld(const json& control, const ControlRange& range, const std::string& where)
{
    const auto value = control.find("value");
    const auto automatic = control.find("auto");
    if (value == control.end() && automatic == control.end())
        return std::nullopt;
    // The starting point is the range's default, automatic when the caps offer it; "value" and
    // "auto" then override their part only. With caps offering both modes and only "value": 5
    // given, the result is {5, auto}.
    ControlState held{range.Default, (range.CapsFlags & ControlFlagAuto) ? ControlFlagAuto : ControlFlagManual};
    if (value != control.end()) {
        held.Value = ReadInt(control, "value", where);
        // The value is checked against the range just read, not against the step.
        if (held.Value < range.Min || held.Value > range.Max)
            Fail(where + ".value", "outside min and max");
    }
    if (automatic != control.end()) {
        if (!automatic->is_boolean())
            Fail(where + ".auto", "must be true or false");
        held.Flags = automatic->get<bool>() ? ControlFlagAuto : ControlFlagManual;
        // The chosen mode must be among the caps: with caps offering manual only, "auto": true
        // fails.
        if ((range.CapsFlags & held.Flags) == 0)
            Fail(where + ".auto", "a mode the control does not offer (caps)");
    }
    return held;
}

// Each member of the group must be a control name known for this kind, and each needs all five of
// min, max, step, default and caps. Only controls that give "value" or "auto" get an entry in
// `held`.
std::map<std::string, ControlRange> ReadControls(const json& group, ControlGroupKind kind, const std::string& where,
                                                 std::map<std::string, ControlState>& held)
{
    if (!group.is_object())
        Fail(where, "must be an object");
    std::map<std::string, ControlRange> controls;
    for (const auto& [name, range] : group.items()) {
        const std::string at = where + "." + name;
        // A misspelt control would silently read as "not supported".
        if (!PropertyOfKey(kind, name))
            Fail(at, "no such control");
        if (!range.is_object())
            Fail(at, "must be an object");
        controls[name] = ControlRange{ReadInt(range, "min", at), ReadInt(range, "max", at), ReadInt(range, "step", at),
                                      ReadInt(range, "default", at), ReadInt(range, "caps", at)};
        // The range stored on the line above is what ReadHeld validates "value" and "auto"
        // against.
        if (const auto state = ReadHeld(range, controls[name], at))
            held[name] = *state;
    }
    return controls;
}

// An absent key gives the fallback; a present one must be a JSON boolean, so 0 or "true" fail.
bool ReadBool(const json& object, const char* key, bool fallback, const std::string& where)
{
    const auto it = object.find(key);
    if (it == object.end())
        return fallback;
    if (!it->is_boolean())
        Fail(where + "." + key, "must be true or false");
    return it->get<bool>();
}

// "name" is required but may be null, which leaves the camera nameless; "serial" may be absent or
// null, leaving it empty.
Camera ReadCamera(const json& entry, const std::string& where)
{
    if (!entry.is_object())
        Fail(where, "must be an object");
    Camera camera;
    const auto name = entry.find("name");
    if (name == entry.end())
        Fail(where, "missing \"name\"");
    if (name->is_string())
        camera.name = name->get<std::string>();
    else if (!name->is_null())
        Fail(where + ".name", "must be a text or null");

    if (const auto serial = entry.find("serial"); serial != entry.end() && !serial->is_null()) {
        if (!serial->is_string())
            Fail(where + ".serial", "must be a text");
        camera.serial = serial->get<std::string>();
    }

    // Read before the formats, whose rates default to it.
    if (const auto fps = entry.find("fps"); fps != entry.end()) {
        // Unlike a format's "fps", the camera's rate is one number only; without it the struct's
        // default of 30 stays.
        if (!fps->is_number() || fps->get<double>() <= 0 || fps->get<double>() > 1000)
            Fail(where + ".fps", "must be a number between 0 and 1000");
        camera.fps = fps->get<double>();
    }

    if (const auto formats = entry.find("formats"); formats != entry.end()) {
        if (!formats->is_array())
            Fail(where + ".formats", "must be an array");
        // A format and its rates are pushed together, so `formats` and `frameRates` keep the same
        // length and index i of each describes the same format.
        for (size_t i = 0; i < formats->size(); ++i) {
            const std::string at = where + ".formats[" + std::to_string(i) + "]";
            const json& format = (*formats)[i];
            if (!format.is_object())
                Fail(at, "must be an object");
            const auto fourcc = format.find("fourcc");
            if (fourcc == format.end() || !fourcc->is_string())
                Fail(at, "missing text \"fourcc\"");
            const int width = ReadInt(format, "width", at);
            const int height = ReadInt(format, "height", at);
            // Larger frames than any camera's would only be a typo that eats the memory.
            if (width < 1 || height < 1 || width > kMaxFrameSide || height > kMaxFrameSide)
                Fail(at, "frame size " + std::to_string(width) + "x" + std::to_string(height) +
                             " is not within 1x1 to " + std::to_string(kMaxFrameSide) + "x" +
                             std::to_string(kMaxFrameSide));
            camera.formats.push_back({width, height, fourcc->get<std::string>()});
            camera.frameRates.push_back(ReadFrameRates(format, at));
        }
    }

    if (const auto group = entry.find("video_proc_amp"); group != entry.end())
        camera.videoProcAmp =
            ReadControls(*group, ControlGroupKind::VideoProcAmp, where + ".video_proc_amp", camera.videoProcAmpHeld);
    if (const auto group = entry.find("camera_control"); group != entry.end())
        camera.cameraControl =
            ReadControls(*group, ControlGroupKind::CameraControl, where + ".camera_control", camera.cameraControlHeld);
    // Property pages default to on and busy to off when the camera omits them.
    camera.propertyPages = ReadBool(entry, "property_pages", true, where);
    camera.busy = ReadBool(entry, "busy", false, where);
    // best_focus takes any 32-bit integer, with no check against the Focus control's range.
    if (entry.contains("best_focus"))
        camera.bestFocus = ReadInt(entry, "best_focus", where);
    // 0 is allowed, for a camera that sends nothing after each (re)start.
    if (entry.contains("stall_after")) {
        const int frames = ReadInt(entry, "stall_after", where);
        if (frames < 0)
            Fail(where + ".stall_after", "must be 0 or more");
        camera.stallAfter = frames;
    }
    return camera;
}

} // namespace

// The top level must be an object holding a "cameras" array. Each camera is read with the path
// "cameras[i]", and the first failure throws, so no partly read config is ever returned. "trace"
// is optional, and null counts as absent.
Config ParseConfig(const std::string& text)
{
    json document;
    try {
        document = json::parse(text);
    } catch (const json::exception& error) {
        // Not only syntax: a number beyond a double's range is out_of_range.
        throw ConfigError(std::string("not valid JSON: ") + error.what());
    }
    if (!document.is_object())
        Fail("top level", "must be an object");
    Config config;
    const auto cameras = document.find("cameras");
    if (cameras == document.end() || !cameras->is_array())
        Fail("top level", "missing array \"cameras\"");
    for (size_t i = 0; i < cameras->size(); ++i)
        config.cameras.push_back(ReadCamera((*cameras)[i], "cameras[" + std::to_string(i) + "]"));
    if (const auto trace = document.find("trace"); trace != document.end() && !trace->is_null()) {
        if (!trace->is_string())
            Fail("trace", "must be a text");
        config.trace = trace->get<std::string>();
    }
    return config;
}

// Both an unopenable file and a parse error throw ConfigError; parse messages gain the path in
// front, as in "x.json: cameras[2].busy: must be true or false". The whole file is read at once.
Config LoadConfig(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        throw ConfigError("cannot read " + path + ": " + file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    try {
        return ParseConfig(bytes.toStdString());
    } catch (const ConfigError& error) {
        throw ConfigError(path + ": " + error.what());
    }
}

} // namespace lensorva::simulated
