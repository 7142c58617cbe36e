// SPDX-License-Identifier: GPL-3.0-or-later
// The control passes of a request: values by catalogue name, then auto modes.
#include "ipc/remote_control.h"

#include "camera/control_catalogue.h"
#include "ipc/command_text.h"
#include "ipc/remote_target.h"
#include "ipc/value_conversion.h"
#include "platform/json_build.h"
#include "platform/log_sink.h"

#include <algorithm>
#include <span>

namespace lensorva {

namespace {

// The catalogue names as texts, in catalogue order (index = property id).
template <std::size_t N> std::array<QString, N> Names(const std::array<const char*, N>& names)
{
    // Each Latin-1 name is converted once during static initialization; a name's position in the
    // result is the index later passed to the target.
    std::array<QString, N> texts;
    for (std::size_t i = 0; i < N; ++i)
        texts[i] = QString::fromLatin1(names[i]);
    return texts;
}

// These are defined before kVideo and kCamera in this file, so they are built first and the spans
// below see constructed arrays.
const std::array<QString, VideoProcAmpPropertyCount> kVideoNames = Names(VideoProcAmpNames);
const std::array<QString, CameraControlPropertyCount> kCameraNames = Names(CameraControlNames);

// One control group as the passes walk it: its names and log texts.
struct ControlGroupTexts {
    // Tells the target which control set an index belongs to.
    RemoteControlGroup group;
    // A view of one of the static arrays above, which outlive every use.
    std::span<const QString> names;
    const char* valueLine;
    const char* autoLine;
};

// The texts of the video group, which the value, auto and read-back passes all walk.
const ControlGroupTexts kVideo{RemoteControlGroup::VideoProcAmp, kVideoNames,
                               "setting video: ", "setting video auto: "};
const ControlGroupTexts kCamera{RemoteControlGroup::CameraControl, kCameraNames,
                                "setting camera: ", "setting camera auto: "};

// For example, prefix "setting video: ", name Gain and value 12 log the name padded by PadLeft to
// 20, then " = 12".
QString NameLine(const char* prefix, const QString& name, const QString& value)
{
    return QLatin1String(prefix) + PadLeft(name, 20) + QStringLiteral(" = ") + value;
}

} // namespace

void RemoteControl::WriteControlValues(const TJsonArrayResult& list)
{
    FLog.AppendRawLog(QStringLiteral("process property"));
    // Every catalogue name containing the key.
    const auto setValues = [&](const ControlGroupTexts& texts, const QString& key, const QString& value) {
        for (int i = 0; i < static_cast<int>(texts.names.size()); ++i) {
            if (!NameContains(texts.names[i], key))
                continue;
            FLog.AppendRawLog(NameLine(texts.valueLine, texts.names[i], value));
            // The text goes through StrToInt once per match, so every matched control gets the
            // same integer.
            FTarget.WriteValue(texts.group, i, StrToInt(value));
        }
    };
    // Every member is tried, command and save members included, against video first and then
    // camera.
    for (const auto& [key, value] : list) {
        setValues(kVideo, key, value);
        setValues(kCamera, key, value);
    }
}

bool RemoteControl::ReadBackWrittenValues(const TJsonArrayResult& list, TJsonValue& applied)
{
    // Each control once, however many members wrote it; auto members under "auto_<name>".
    std::vector<std::pair<const QString*, bool>> named;
    // Set when any member names any control, even when the camera is gone.
    bool wrote = false;
    // Read once up front: when the camera is gone, no DeviceState read is made, but wrote is still
    // tracked so the caller can report the error.
    const bool gone = FTarget.BoundCameraGone();
    const auto readBack = [&](const ControlGroupTexts& texts, const QString& fragment, bool mode) {
        for (int i = 0; i < static_cast<int>(texts.names.size()); ++i) {
            if (!NameContains(texts.names[i], fragment))
                continue;
            wrote = true;
            const std::pair<const QString*, bool> entry(&texts.names[i], mode);
            // For example, two members whose keys both match Gain add only one Gain entry.
            if (gone || std::find(named.begin(), named.end(), entry) != named.end())
                continue;
            named.push_back(entry);
            const std::optional<ControlState> state = FTarget.DeviceState(texts.group, i);
            // Auto reads true only when the flags equal ControlFlagAuto exactly; a state that
            // cannot be read gives null.
            if (mode)
                AddMember(applied, "auto_" + texts.names[i].toStdString(),
                          state ? JsonBool(state->Flags == ControlFlagAuto) : JsonNull());
            else
                AddMember(applied, texts.names[i].toStdString(), state ? JsonInteger(state->Value) : JsonNull());
        }
    };
    for (const auto& [key, value] : list) {
        readBack(kVideo, key, false);
        readBack(kCamera, key, false);
    }
    // Value entries come before auto_ entries in applied; the auto pass tries camera before video,
    // in the same order as WriteAutoModes.
    for (const auto& [key, value] : list) {
        if (const std::optional<QString> fragment = AutoFragment(key)) {
            readBack(kCamera, *fragment, true);
            readBack(kVideo, *fragment, true);
        }
    }
    // True only when something was meant for the device and the camera is gone; a request without
    // control members reports no error, even with no camera bound.
    return wrote && gone;
}

void RemoteControl::WriteAutoModes(const TJsonArrayResult& list)
{
    // "auto_<fragment>"; exactly "true" means automatic.
    FLog.AppendRawLog(QStringLiteral("process auto property"));
    for (const auto& [key, value] : list) {
        const std::optional<QString> fragment = AutoFragment(key);
        // Keys without the auto form are skipped.
        if (!fragment)
            continue;
        FLog.AppendRawLog(QStringLiteral("process auto feature"));
        // The comparison is exact and case-sensitive, so any other text, such as "True" or "1",
        // selects manual.
        const bool automatic = value == QStringLiteral("true");
        // Camera controls come before video controls here, which is the reverse of
        // WriteControlValues.
        for (const ControlGroupTexts* texts : {&kCamera, &kVideo}) {
            for (int i = 0; i < static_cast<int>(texts->names.size()); ++i) {
                if (!NameContains(texts->names[i], *fragment))
                    continue;
                FLog.AppendRawLog(NameLine(texts->autoLine, texts->names[i], value));
                FTarget.WriteAutoMode(texts->group, i, automatic);
            }
        }
    }
}

} // namespace lensorva
