// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera/control_values.h"

#include "camera/control_catalogue.h"
#include "platform/ini_file.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

namespace lensorva {

namespace {

// The file has a [Camera] section with Name and Identity, and a [Controls] section of key = value
// lines.
const QString kCamera = QStringLiteral("Camera");
const QString kControls = QStringLiteral("Controls");
const QString kName = QStringLiteral("Name");
const QString kIdentity = QStringLiteral("Identity");
const QString kAuto = QStringLiteral("auto");
const QString kManual = QStringLiteral("manual");

// Only the readable part of the file name is capped at 60 characters. The hash still covers the
// whole name.
constexpr int kReadableNameLength = 60;

struct CatalogueEntry {
    bool cameraControl = false;
    int property = 0;
};

// Case-insensitive. Video proc amp names are searched before camera control names. Nullopt means
// the key is read as an extra.
std::optional<CatalogueEntry> CatalogueEntryOf(const QString& key)
{
    for (int i = 0; i < VideoProcAmpPropertyCount; ++i)
        if (key.compare(QLatin1String(VideoProcAmpNames[static_cast<size_t>(i)]), Qt::CaseInsensitive) == 0)
            return CatalogueEntry{false, i};
    for (int i = 0; i < CameraControlPropertyCount; ++i)
        if (key.compare(QLatin1String(CameraControlNames[static_cast<size_t>(i)]), Qt::CaseInsensitive) == 0)
            return CatalogueEntry{true, i};
    return std::nullopt;
}

// "135", "135 manual" or "4600 auto".
std::optional<KeptControl> ParseKept(const QString& text)
{
    // Example: "4600 auto" gives 4600 with automatic set. "135" and "135 MANUAL" give 135 manual.
    // "135 on" and "1 2 3" give nullopt.
    const QStringList parts = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.size() > 2)
        return std::nullopt;
    bool ok = false;
    // Base 10 only, so "0x10" is rejected.
    const int value = parts[0].toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    KeptControl kept{value, false};
    if (parts.size() == 2) {
        if (parts[1].compare(kAuto, Qt::CaseInsensitive) == 0)
            kept.automatic = true;
        else if (parts[1].compare(kManual, Qt::CaseInsensitive) != 0)
            return std::nullopt;
    }
    return kept;
}

QString KeptText(const KeptControl& kept)
{
    // The mode word is always written, so a kept "135" is saved as "135 manual".
    return QString::number(kept.value) + u' ' + (kept.automatic ? kAuto : kManual);
}

// A name as a C program sees it: a simulated camera's name may hold a NUL, which a
// file could not hold and be read back.
QString UpToNul(const QString& text)
{
    // When there is no NUL, indexOf returns -1 and left(-1) returns the whole string.
    return text.left(text.indexOf(QChar(0)));
}

bool IsValidUtf8(const QByteArray& bytes)
{
    // A decoding error or any NUL rejects the bytes.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError() && !text.contains(QChar(0));
}

} // namespace

std::optional<KeptControl>& ControlValues::Catalogue(bool camera, int property)
{
    // at() throws std::out_of_range for a property outside its group's count.
    return camera ? cameraControl.at(static_cast<size_t>(property)) : videoProcAmp.at(static_cast<size_t>(property));
}

const std::optional<KeptControl>& ControlValues::Catalogue(bool camera, int property) const
{
    return camera ? cameraControl.at(static_cast<size_t>(property)) : videoProcAmp.at(static_cast<size_t>(property));
}

void ControlValues::SetExtra(const QString& name, long long value)
{
    // Matched case-insensitively. An existing entry keeps its first spelling. A new name is
    // appended, so extras keep the order in which they were first recorded.
    const auto it = std::find_if(extras.begin(), extras.end(), [&](const auto& extra) {
        return extra.first.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (it != extras.end())
        it->second = value;
    else
        extras.emplace_back(name, value);
}

void ControlValues::Remove(const QString& key)
{
    // A key can name a catalogue control or an extra. Both are matched case-insensitively and
    // cleared.
    for (const bool camera : {false, true}) {
        const int count = camera ? int{CameraControlPropertyCount} : int{VideoProcAmpPropertyCount};
        for (int property = 0; property < count; ++property)
            if (CatalogueName(camera, property).compare(key, Qt::CaseInsensitive) == 0)
                Catalogue(camera, property).reset();
    }
    std::erase_if(extras, [&](const auto& extra) { return extra.first.compare(key, Qt::CaseInsensitive) == 0; });
}

void ControlValues::Merge(const ControlValues& other)
{
    // Only values that `other` holds replace ones here. An empty slot in `other` never clears one
    // here.
    for (size_t i = 0; i < videoProcAmp.size(); ++i)
        if (other.videoProcAmp[i])
            videoProcAmp[i] = other.videoProcAmp[i];
    for (size_t i = 0; i < cameraControl.size(); ++i)
        if (other.cameraControl[i])
            cameraControl[i] = other.cameraControl[i];
    for (const auto& [name, value] : other.extras)
        SetExtra(name, value);
}

int ControlValues::Count() const
{
    const auto held = [](const auto& group) {
        return static_cast<int>(
            std::count_if(group.begin(), group.end(), [](const auto& kept) { return kept.has_value(); }));
    };
    // Counts catalogue values that are present plus every extra.
    return held(videoProcAmp) + held(cameraControl) + static_cast<int>(extras.size());
}

QString CatalogueName(bool cameraControl, int property)
{
    return QString::fromLatin1(cameraControl ? CameraControlNames.at(static_cast<size_t>(property))
                                             : VideoProcAmpNames.at(static_cast<size_t>(property)));
}

bool IsStorableName(const QString& name)
{
    const QString trimmed = name.trimmed();
    // Rejects empty or blank names and anything that would break a key line: '=', line breaks,
    // NUL, or a trimmed start of ';', '#' or '['.
    return !trimmed.isEmpty() && !name.contains(u'=') && !name.contains(u'\n') && !name.contains(u'\r') &&
           !name.contains(QChar(0)) && !trimmed.startsWith(u';') && !trimmed.startsWith(u'#') &&
           !trimmed.startsWith(u'[');
}

std::optional<ControlValues> ParseControlValues(const QByteArray& bytes, QString* error)
{
    const auto fail = [&](const QString& reason) -> std::optional<ControlValues> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    if (!IsValidUtf8(bytes))
        return fail(QStringLiteral("not UTF-8 text"));
    const IniFile ini = IniFile::Parse(bytes);
    const std::vector<QString> keys = ini.Keys(kControls);
    const std::optional<QString> name = ini.Value(kCamera, kName);
    // A file fails only when it has neither a camera name nor any control keys. Either one alone
    // is enough to pass.
    if (!name && keys.empty())
        return fail(QStringLiteral("no [Camera] name and no [Controls]"));

    ControlValues values;
    values.cameraName = name.value_or(QString());
    // Missing identity reads as an empty string.
    values.identity = ini.ReadString(kCamera, kIdentity, QString());
    for (const QString& key : keys) {
        const QString text = ini.Value(kControls, key).value_or(QString());
        if (const auto entry = CatalogueEntryOf(key)) {
            if (const auto kept = ParseKept(text))
                values.Catalogue(entry->cameraControl, entry->property) = kept;
            else
                values.unreadable << key;
            continue;
        }
        bool ok = false;
        // Any other key is an extra and must be a base-10 integer; otherwise it is listed as
        // unreadable.
        const long long value = text.toLongLong(&ok, 10);
        if (ok)
            values.extras.emplace_back(key, value);
        else
            values.unreadable << key;
    }
    return values;
}

void WriteControlValues(const ControlValues& values, IniFile& ini)
{
    // Writes only the values that are present. Keys that are absent are not deleted here;
    // EraseControlValues does that.
    ini.WriteString(kCamera, kName, UpToNul(values.cameraName));
    ini.WriteString(kCamera, kIdentity, UpToNul(values.identity));
    for (const bool camera : {false, true}) {
        const int count = camera ? int{CameraControlPropertyCount} : int{VideoProcAmpPropertyCount};
        for (int property = 0; property < count; ++property)
            if (const auto& kept = values.Catalogue(camera, property))
                ini.WriteString(kControls, CatalogueName(camera, property), KeptText(*kept));
    }
    for (const auto& [name, value] : values.extras)
        if (IsStorableName(name))
            ini.WriteString(kControls, name.trimmed(), QString::number(value));
}

void EraseControlValues(const QStringList& keys, IniFile& ini)
{
    for (const QString& key : keys)
        ini.DeleteKey(kControls, key.trimmed());
}

QString ControlValuesFileName(const QString& fullName, const QString& fullIdentity)
{
    const QString cameraName = UpToNul(fullName);
    const QString identity = UpToNul(fullIdentity);
    QString readable;
    // Example: "HD Webcam" gives "HD_Webcam". Only ASCII letters, digits, '-' and '_' are kept;
    // every other character becomes '_'.
    for (const QChar c : cameraName.left(kReadableNameLength)) {
        const bool plain =
            (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_';
        readable += plain ? c : u'_';
    }
    if (readable.isEmpty())
        readable = QStringLiteral("camera");
    // Name and identity both count: "a|b" + "c" must differ from "a" + "b|c".
    const QByteArray key = cameraName.toUtf8().toHex() + '/' + identity.toUtf8().toHex();
    // Twelve hex digits, that is the first 6 bytes of the SHA-256. The result looks like
    // "HD_Webcam-<12 hex>.ini".
    const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(12);
    return readable + u'-' + QString::fromLatin1(hash) + QStringLiteral(".ini");
}

namespace {

// Whether the device holds a kept state already: the mode, and in manual mode the value.
bool Holds(IControlInterface& group, int property, const KeptControl& kept)
{
    const std::optional<ControlState> state = group.Get(property);
    // A state that cannot be read never counts as held. In auto mode only the mode is compared,
    // not the value.
    if (!state || (state->Flags == ControlFlagAuto) != kept.automatic)
        return false;
    return kept.automatic || state->Value == kept.value;
}

} // namespace

ApplyReport ApplyControlValues(const ControlValues& values, IControlInterface* videoProcAmp,
                               IControlInterface* cameraControl, const DeviceControlAccess& device, bool onlyDiffering)
{
    ApplyReport report;
    // All kept auto modes are set in the first pass, so every manual value is written after them.
    for (const bool automaticPass : {true, false}) {
        for (const bool camera : {false, true}) {
            IControlInterface* group = camera ? cameraControl : videoProcAmp;
            const int count = camera ? int{CameraControlPropertyCount} : int{VideoProcAmpPropertyCount};
            for (int property = 0; property < count; ++property) {
                const auto& kept = values.Catalogue(camera, property);
                if (!kept || kept->automatic != automaticPass)
                    continue;
                // A missing group, or a property without a range, is reported as not on this
                // camera.
                if (!group || !group->GetRange(property)) {
                    report.skipped << CatalogueName(camera, property);
                } else if ((onlyDiffering && Holds(*group, property, *kept)) ||
                           group->Set(property, kept->value, ControlWriteFlags(kept->automatic))) {
                    ++report.restored;
                    report.applied.Catalogue(camera, property) = kept;
                } else {
                    report.refused << CatalogueName(camera, property);
                }
            }
        }
    }
    // With no extras, the device's control list is never requested.
    if (values.extras.empty())
        return report;
    // When there is no list function, no device control is found, and every extra is reported as
    // skipped.
    std::vector<DeviceControlInfo> controls = device.list ? device.list() : std::vector<DeviceControlInfo>{};
    const auto find = [&](const QString& name) -> const DeviceControlInfo* {
        for (const DeviceControlInfo& control : controls)
            if (name.compare(QString::fromStdString(control.name), Qt::CaseInsensitive) == 0)
                return &control;
        return nullptr;
    };
    for (const bool switchesPass : {true, false}) {
        // The switches may have turned auto modes on or off: the numbers see the device as it is now.
        if (!switchesPass && device.list)
            controls = device.list();
        for (const auto& [name, value] : values.extras) {
            const DeviceControlInfo* control = find(name);
            // A switch is any control whose kind is not Integer. Switches are written in the first
            // pass, before the numbers.
            const bool isSwitch = control && control->kind != DeviceControlInfo::Kind::Integer;
            // A name with no device control matches neither pass through this test. It is handled
            // below and reported only once.
            if (control && isSwitch != switchesPass)
                continue;
            if (!control || control->kind == DeviceControlInfo::Kind::Button) {
                if (switchesPass) // reported once
                    report.skipped << name;
            } else if ((onlyDiffering && control->value == value) || (!switchesPass && control->inactive)) {
                // Held already; or its auto mode is on, as kept: the device sets the value itself
                // and would refuse it.
                ++report.restored;
                report.applied.SetExtra(name, value);
            } else if (device.write && device.write(control->id, value)) {
                ++report.restored;
                report.applied.SetExtra(name, value);
            } else {
                report.refused << name;
            }
        }
    }
    return report;
}

QString ControlValuesReport(const QString& what, const ApplyReport& report, const QStringList& unreadable)
{
    // Example: "Restored 3" with Gain refused becomes "Restored 3; refused: Gain". Empty lists add
    // nothing.
    QString text = what;
    if (!report.refused.isEmpty())
        text += QStringLiteral("; refused: ") + report.refused.join(QStringLiteral(", "));
    if (!report.skipped.isEmpty())
        text += QStringLiteral("; not on this camera: ") + report.skipped.join(QStringLiteral(", "));
    if (!unreadable.isEmpty())
        text += QStringLiteral("; unreadable: ") + unreadable.join(QStringLiteral(", "));
    return text;
}

} // namespace lensorva
