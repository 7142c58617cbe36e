// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/camera_controls.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace lensorva {

class IniFile;

// The state of one catalogue control as last written: its value and its mode.
struct KeptControl {
    int32_t value = 0;
    bool automatic = false;

    bool operator==(const KeptControl&) const = default;
};

// The control values kept for one camera, or read from an exported file. On disk, an
// INI document: [Camera] Name and Identity; [Controls] one key per control, catalogue
// controls by catalogue name ("VideoProcAmp_Brightness=10 manual"), the other controls
// of the camera's settings dialog by the device's own name ("Power Line Frequency=1").
struct ControlValues {
    QString cameraName;
    QString identity;
    std::array<std::optional<KeptControl>, VideoProcAmpPropertyCount> videoProcAmp;
    std::array<std::optional<KeptControl>, CameraControlPropertyCount> cameraControl;
    // Controls outside the catalogue, by the device's name, in the order first written.
    std::vector<std::pair<QString, long long>> extras;
    // Keys of the file whose value could not be read (reported, never applied).
    QStringList unreadable;

    std::optional<KeptControl>& Catalogue(bool cameraControl, int property);
    const std::optional<KeptControl>& Catalogue(bool cameraControl, int property) const;
    // Replaces the value of a control outside the catalogue, or adds it at the end.
    void SetExtra(const QString& name, long long value);
    // Drops the control of that key: a catalogue name or a device's name.
    void Remove(const QString& key);
    // Every value of `other` replaces or joins the ones here.
    void Merge(const ControlValues& other);
    // How many controls hold a value.
    int Count() const;
};

// The catalogue name of a control ("VideoProcAmp_Brightness").
QString CatalogueName(bool cameraControl, int property);

// Whether a device's control name can be a key of its own in the file: a name holding
// "=", a line break or a NUL, or starting like a comment or a section, cannot.
bool IsStorableName(const QString& name);

// Reads a control values file. nullopt, with the reason in `error`, for bytes that are
// not one: not UTF-8 text, or without a [Camera] name and without any [Controls] key.
std::optional<ControlValues> ParseControlValues(const QByteArray& bytes, QString* error = nullptr);

// Writes every value into `ini`, keeping its other lines (comments, unknown keys). The
// camera's name and identity end at a NUL, as in the file name.
void WriteControlValues(const ControlValues& values, IniFile& ini);
// Removes the controls named by `keys` from `ini`.
void EraseControlValues(const QStringList& keys, IniFile& ini);

// The file name of a camera's kept values: the name made safe for a file name (no path
// separators, no leading dot) and a hash of name and identity, so two cameras of one
// name with different identities never share a file. Name and identity end at a NUL.
QString ControlValuesFileName(const QString& cameraName, const QString& identity);

// The device behind the settings dialog's controls, for values outside the catalogue.
struct DeviceControlAccess {
    std::function<std::vector<DeviceControlInfo>()> list;
    std::function<bool(unsigned id, long long value)> write;
};

struct ApplyReport {
    int restored = 0;
    QStringList refused;   // the device did not accept the value
    QStringList skipped;   // the camera has no such control
    ControlValues applied; // what the device accepted
};

// Writes the values to the device, one write per control: auto modes first (a device
// refuses a value while the control's auto mode is on), then values; the controls
// outside the catalogue last, switches and menus before numbers. A control the camera
// lacks is skipped; the device controls are listed only when such values exist.
// `onlyDiffering`: a control the device already holds as kept is not written (and
// counts as restored), so binding a camera writes nothing the camera has already.
ApplyReport ApplyControlValues(const ControlValues& values, IControlInterface* videoProcAmp,
                               IControlInterface* cameraControl, const DeviceControlAccess& device,
                               bool onlyDiffering = false);

// "<what>; refused: a, b; not on this camera: c; unreadable: d" (empty parts left out).
QString ControlValuesReport(const QString& what, const ApplyReport& report, const QStringList& unreadable);

} // namespace lensorva
