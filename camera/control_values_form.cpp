// Kept control values: each camera's values remembered, re-applied when it is bound,
// and carried to and from files.
#include "app/Unit1.h"

#include "app/settings_paths.h"
#include "camera/camera_combo_box.h"
#include "camera/control_catalogue.h"
#include "camera/control_panel.h"
#include "camera/control_readback.h"
#include "camera/control_value_keeper.h"
#include "camera/pause_keeping.h"
#include "platform/atomic_file.h"
#include "platform/ini_file.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace lensorva {

namespace {

// The keep choice lives under [Controls] KeepControlValues in the settings file.
// LoadControlValueSetting treats only the value 1 as on; 0, any other number, a missing key or an
// unreadable file all mean off.
const QString kSettingSection = QStringLiteral("Controls");
const QString kSettingKey = QStringLiteral("KeepControlValues");
// One filter serves both the export and the import dialog, with *.ini first because an exported
// file is an INI document.
const QString kFileFilter = QStringLiteral("Control values (*.ini);;All files (*)");

// A file of control values is small; a larger one is not read whole.
constexpr qint64 kMaxImportSize = 1 << 20;

// Tells the keeper which values kept by the device's own name stand for a catalogue
// control, so that each control is kept once.
void LinkDeviceNamedValues(ControlValueKeeper& keeper, ICameraBackend& backend,
                           const std::vector<DeviceControlInfo>& controls)
{
    // Only a device control that the backend maps to a catalogue control in device units is
    // linked. A control with no catalogue link, or whose link is in catalogue units, stays a plain
    // extra for the keeper.
    for (const DeviceControlInfo& control : controls)
        if (const auto link = backend.catalogueControl(control.id); link && link->deviceUnits)
            keeper.LinkExtra(QString::fromStdString(control.name), link->cameraControl, link->property);
}

} // namespace

// Adds a separator and three actions to Device1. Each action's handler receives the action itself
// as its sender. Keep Control Values is made checkable, so its checked state is the setting.
void TForm1::CreateControlValueItems()
{
    QAction* separator = Device1->addSeparator();
    separator->setObjectName(QStringLiteral("N8"));
    // An operator action: an error ends in a message box, never in Qt's event loop.
    const auto addItem = [this](const QString& caption, const QString& name, void (TForm1::*handler)(QObject*)) {
        QAction* item = Device1->addAction(caption);
        item->setObjectName(name);
        // The action is captured with the handler, so the member handler gets its own action as
        // its QObject argument.
        connect(item, &QAction::triggered, this, [this, item, handler] {
            try {
                (this->*handler)(item);
            } catch (const std::exception& error) {
                ShowMessage(QString::fromUtf8(error.what()));
            }
        });
        return item;
    };
    KeepControlValues1 = addItem(QStringLiteral("Keep Control Values"), QStringLiteral("KeepControlValues1"),
                                 &TForm1::KeepControlValues1Click);
    // A checkable QAction has already flipped its checked state when triggered fires, so
    // KeepControlValues1Click reads the new choice from isChecked.
    KeepControlValues1->setCheckable(true);
    ExportControlValues1 = addItem(QStringLiteral("Export Control Values..."), QStringLiteral("ExportControlValues1"),
                                   &TForm1::ExportControlValues1Click);
    ImportControlValues1 = addItem(QStringLiteral("Import Control Values..."), QStringLiteral("ImportControlValues1"),
                                   &TForm1::ImportControlValues1Click);
}

// Runs at start-up. The keeper is created here only when the saved choice is on; otherwise
// FControlValues stays null, and every keeping method checks that first.
void TForm1::LoadControlValueSetting()
{
    const std::optional<IniFile> ini = IniFile::Load(SettingsFilePath(FOptions));
    const bool keep = ini && ini->ReadInteger(kSettingSection, kSettingKey, 0) == 1;
    {
        // Setting the restored state must not reach any handler as an operator change, so the
        // action's signals are blocked only for this one call.
        const QSignalBlocker blocker(KeepControlValues1);
        KeepControlValues1->setChecked(keep);
    }
    if (keep)
        FControlValues = std::make_unique<ControlValueKeeper>(ControlValuesFolder(FOptions));
}

// Applies the new state of the checkable action: it saves the choice, then either flushes and
// drops the keeper or creates one and binds it.
void TForm1::KeepControlValues1Click(QObject*)
{
    const bool keep = KeepControlValues1->isChecked();
    // Saved at once: the choice must hold at the next start even after a crash.
    const QString path = SettingsFilePath(FOptions);
    // If the folder cannot be made or the file cannot be loaded, the choice is not saved, but it
    // still takes effect for this session.
    if (QDir().mkpath(QFileInfo(path).path())) {
        if (std::optional<IniFile> ini = IniFile::Load(path)) {
            ini->WriteInteger(kSettingSection, kSettingKey, keep ? 1 : 0);
            ini->Save(path);
        }
    }
    // Pending values are written to disk before the keeper is destroyed, so nothing already
    // recorded is lost. The files on disk stay where they are.
    if (!keep) {
        FlushControlValues();
        FControlValues.reset();
        return;
    }
    // Checking the action while a keeper already exists keeps that keeper and its binding as they
    // are.
    if (FControlValues)
        return;
    FControlValues = std::make_unique<ControlValueKeeper>(ControlValuesFolder(FOptions));
    // From now on the bound camera's writes are kept, beside what its file already holds.
    if (FControlsCamera >= 0 && FControlsCamera < cbCamera->count()) {
        // Binds the camera whose controls are loaded. The values its file holds are loaded into
        // the keeper but are not written to the device here, unlike in RestoreControlValues.
        const auto bound = FControlValues->Bind(cbCamera->itemText(FControlsCamera),
                                                QString::fromStdString(FBackend->cameraIdentity(FControlsCamera)));
        // A bind problem is only logged; keeping goes on for this camera.
        if (!bound.problem.isEmpty())
            AddLog(bound.problem);
    }
}

// Runs in order: bind the keeper, link device-named values, write the kept values, log the report,
// then hand back the values the panel loader should show. Returns nullopt when keeping is off, no
// camera is given, or the camera has nothing kept.
std::optional<ControlValues> TForm1::RestoreControlValues(int CameraIndex)
{
    if (!FControlValues)
        return std::nullopt;
    // LoadCameraControls passes -1 when no camera is loaded. Unbinding returns problems, which are
    // logged.
    if (CameraIndex < 0 || CameraIndex >= cbCamera->count()) {
        for (const QString& problem : FControlValues->Unbind())
            AddLog(problem);
        return std::nullopt;
    }
    const QString name = cbCamera->itemText(CameraIndex);
    const auto bound = FControlValues->Bind(name, QString::fromStdString(FBackend->cameraIdentity(CameraIndex)));
    if (!bound.problem.isEmpty())
        AddLog(bound.problem);
    // With no kept values there is nothing to write, and the loader falls back to its normal path.
    if (!bound.values)
        return std::nullopt;
    // The restore's own writes must not be recorded back as operator changes. KeepControlWrite and
    // KeepDialogWrite return at once while FKeepPaused is above zero.
    const PauseKeeping pause(FKeepPaused);
    // CameraIndex is captured by value, so every device read and write goes to the camera being
    // restored.
    const DeviceControlAccess device{
        [this, CameraIndex] { return FBackend->deviceControls(CameraIndex); },
        [this, CameraIndex](unsigned id, long long value) { return FBackend->setDeviceControl(CameraIndex, id, value); }};
    // The device's control list is needed only to link extras, so it is fetched only when the file
    // holds some.
    if (!bound.values->extras.empty())
        LinkDeviceNamedValues(*FControlValues, *FBackend, device.list());
    // A control kept in both forms (an older file) is applied once, in the device's form.
    ControlValues values = FControlValues->Values();
    // Values() is read after the linking, so the report counts each control once. For example, 7
    // values with 1 refused and 1 skipped logs "restored 5 of 7".
    const ApplyReport report = ApplyControlValues(values, FVideoProcAmp.get(), FCameraControl.get(), device);
    AddLog(ControlValuesReport(
        QStringLiteral("Control values: restored %1 of %2 for %3").arg(report.restored).arg(values.Count()).arg(name),
        report, bound.values->unreadable));
    // The rows of controls kept by the device's own name are the restore's too: the
    // panel shows what the device holds there instead of writing the default over it.
    for (const bool camera : {false, true}) {
        const int count = camera ? int{CameraControlPropertyCount} : int{VideoProcAmpPropertyCount};
        // Each linked catalogue row gets a present entry (value 0, manual) in the returned copy
        // only. The keeper's own values are left untouched.
        for (int property = 0; property < count; ++property)
            if (FControlValues->HasLinkedExtra(camera, property))
                values.Catalogue(camera, property) = KeptControl{};
    }
    return values;
}

// Records an operator write only when keeping is on, no restore or reset is under way, and a
// camera's controls are loaded. Record reports whether anything changed, so an unchanged value
// schedules no save.
void TForm1::KeepControlWrite(bool CameraControl, int Property, int Value, bool Auto)
{
    if (!FControlValues || FKeepPaused > 0 || FControlsCamera < 0)
        return;
    if (FControlValues->Record(CameraControl, Property, KeptControl{Value, Auto}))
        ScheduleControlValuesSave();
}

void TForm1::ScheduleControlValuesSave()
{
    if (!FControlValuesSave) {
        // The save timer is created on first use and parented to the form.
        FControlValuesSave = new QTimer(this);
        FControlValuesSave->setSingleShot(true);
        connect(FControlValuesSave, &QTimer::timeout, this, [this] { FlushControlValues(); });
    }
    // Each write restarts the timer, so a burst becomes one flush. For example, with a 500 ms
    // delay, a slider dragged with writes every 100 ms is saved once, 500 ms after the last write.
    // A negative delay is clamped to 0.
    FControlValuesSave->start(std::max(0, FOptions.ControlValuesSaveDelayMs));
}

// Keeps a value the settings dialog wrote. Buttons are skipped because they hold no value.
void TForm1::KeepDialogWrite(const DeviceControlInfo& Control, long long Value)
{
    if (!FControlValues || FKeepPaused > 0 || FControlsCamera < 0 ||
        Control.kind == DeviceControlInfo::Kind::Button)
        return;
    // There are three cases. With no catalogue link the value is a plain extra. A link in device
    // units is kept in the device's form with its siblings. Any other link is kept as the
    // catalogue control.
    const auto link = FBackend->catalogueControl(Control.id);
    if (!link || link->deviceUnits) {
        const QString name = QString::fromStdString(Control.name);
        if (!link) {
            if (FControlValues->RecordExtra(name, Value))
                ScheduleControlValuesSave();
            return;
        }
        // The device's own form of a catalogue control (exposure time and mode): kept as
        // a pair from the device, so a restore sets the mode and then a value it accepts.
        bool changed = false;
        // The list is fetched anew, then all links are refreshed. Every other non-button control
        // mapped to the same catalogue property (such as an exposure mode beside its time) is
        // recorded at its current device value, so the pair is kept together.
        const std::vector<DeviceControlInfo> controls = FBackend->deviceControls(FControlsCamera);
        LinkDeviceNamedValues(*FControlValues, *FBackend, controls);
        FControlValues->LinkExtra(name, link->cameraControl, link->property);
        // RecordExtra is placed left of `|| changed` so it always runs; with `changed` first, a
        // true value would skip the recording.
        changed = FControlValues->RecordExtra(name, Value) || changed;
        for (const DeviceControlInfo& other : controls) {
            const auto otherLink = FBackend->catalogueControl(other.id);
            if (other.id != Control.id && other.kind != DeviceControlInfo::Kind::Button && otherLink &&
                otherLink->deviceUnits && otherLink->cameraControl == link->cameraControl &&
                otherLink->property == link->property)
                changed = FControlValues->RecordExtra(QString::fromStdString(other.name), other.value) || changed;
        }
        if (changed)
            ScheduleControlValuesSave();
        return;
    }
    // A plain catalogue value is clamped to int and recorded as manual. For example, 5000000000 is
    // kept as 2147483647.
    if (!link->autoSwitch) {
        KeepControlWrite(link->cameraControl, link->property,
                         static_cast<int>(std::clamp<long long>(Value, INT_MIN, INT_MAX)), false);
        return;
    }
    // A mode switch keeps the value: the one kept, else the one the panel shows.
    const auto& kept = FControlValues->Values().Catalogue(link->cameraControl, link->property);
    // When nothing is kept yet, the row's slider supplies the value that goes with the new mode. A
    // nonzero Value means auto.
    const QSlider* slider = link->cameraControl ? TrackBars_CameraControl.at(static_cast<size_t>(link->property))
                                                : TrackBars_VideoProcAmp.at(static_cast<size_t>(link->property));
    KeepControlWrite(link->cameraControl, link->property, kept ? kept->value : slider->value(), Value != 0);
}

// Records the end state of a reset, and must run after the reset's pause has ended. A control
// whose range cannot be read is not recorded. Auto is chosen only when the caps are exactly auto
// plus manual; manual-only caps give manual.
void TForm1::KeepResetValues()
{
    if (!FControlValues || FKeepPaused > 0 || FControlsCamera < 0)
        return;
    // The reset's end state: every readable control at its default, auto where it offers both modes.
    for (const bool camera : {false, true}) {
        const auto group = camera ? FCameraControl : FVideoProcAmp;
        if (!group)
            continue;
        const int count = camera ? int{CameraControlPropertyCount} : int{VideoProcAmpPropertyCount};
        for (int property = 0; property < count; ++property)
            if (const auto range = group->GetRange(property))
                KeepControlWrite(camera, property, range->Default,
                                 range->CapsFlags == (ControlFlagAuto | ControlFlagManual));
    }
}

// The pending timer is stopped first, so a save already scheduled does not run again after this
// flush. The call is harmless when keeping is off.
void TForm1::FlushControlValues()
{
    if (FControlValuesSave)
        FControlValuesSave->stop();
    if (!FControlValues)
        return;
    for (const QString& problem : FControlValues->Flush())
        AddLog(problem);
}

// Assumes FControlsCamera indexes a listed camera; SaveControlValuesFile checks that through
// ProfileRequestProblem before calling.
ControlValues TForm1::CurrentControlValues()
{
    ControlValues values;
    values.cameraName = cbCamera->itemText(FControlsCamera);
    values.identity = QString::fromStdString(FBackend->cameraIdentity(FControlsCamera));
    // What the camera holds, read from it (the panel may lag behind the settings dialog);
    // the row as shown where the device cannot say.
    for (const bool camera : {false, true}) {
        const auto group = camera ? FCameraControl : FVideoProcAmp;
        if (!group)
            continue;
        const auto states = camera ? ReadControlStates(*group, TrackBars_CameraControl, Checkbox_CameraControl)
                                   : ReadControlStates(*group, TrackBars_VideoProcAmp, Checkbox_VideoProcAmp);
        for (size_t row = 0; row < states.size(); ++row)
            values.Catalogue(camera, static_cast<int>(row)) = states[row];
    }
    // The settings dialog's other controls are known only where they were kept; their
    // values are the device's now.
    if (!FControlValues || !FControlValues->IsBound() || FControlValues->Values().extras.empty())
        return values;
    // The device list is fetched once for all extras.
    const std::vector<DeviceControlInfo> controls = FBackend->deviceControls(FControlsCamera);
    for (const auto& [name, kept] : FControlValues->Values().extras) {
        // Names are matched without regard to case. For example, a kept "power line frequency"
        // matches the device's "Power Line Frequency".
        const auto control = std::find_if(controls.begin(), controls.end(), [&](const DeviceControlInfo& info) {
            return name.compare(QString::fromStdString(info.name), Qt::CaseInsensitive) == 0;
        });
        // A kept control the device no longer lists is exported with its kept value.
        if (control == controls.end()) {
            values.SetExtra(name, kept);
            continue;
        }
        // A listed control is exported with the device's current value. If it is the device form
        // of a catalogue control, the catalogue row is dropped so the control appears once.
        values.SetExtra(name, control->value);
        // One control, once: its device form is the exact one.
        if (const auto link = FBackend->catalogueControl(control->id); link && link->deviceUnits)
            values.Catalogue(link->cameraControl, link->property).reset();
    }
    return values;
}

// An empty string means the request can go ahead. The messages name profile_path, as a request
// carrying that parameter gives it.
QString TForm1::ProfileRequestProblem(const QString& Path) const
{
    if (Path.isEmpty())
        return QStringLiteral("No profile_path given");
    if (FControlsCamera < 0 || FControlsCamera >= cbCamera->count())
        return QStringLiteral("No camera selected");
    return {};
}

// A fresh IniFile is used, so the exported file holds only these values and none of the keeper
// file's other lines.
bool TForm1::SaveControlValuesFile(const QString& Path, QString& Error)
{
    Error = ProfileRequestProblem(Path);
    if (!Error.isEmpty())
        return false;
    const ControlValues values = CurrentControlValues();
    IniFile ini;
    WriteControlValues(values, ini);
    if (!WriteFileAtomically(Path, ini.Serialize())) {
        Error = QStringLiteral("Cannot write ") + Path;
        return false;
    }
    // The second arg call fills %2 and %3 with the camera name and the path. For example, 7 values
    // of "Cam" saved to a.ini log "exported 7 of Cam to a.ini".
    AddLog(QStringLiteral("Control values: exported %1 of %2 to %3").arg(values.Count()).arg(values.cameraName, Path));
    return true;
}

bool TForm1::LoadControlValuesFile(const QString& Path, QString& Error)
{
    Error = ProfileRequestProblem(Path);
    if (!Error.isEmpty())
        return false;
    QFile file(Path);
    const QFileInfo info(Path);
    // Directories and files over 1 MiB (1048576 bytes) are refused before anything is read.
    if (!info.isFile() || info.size() > kMaxImportSize) {
        Error = Path + QStringLiteral(" is not a control values file");
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        Error = QStringLiteral("Cannot read ") + Path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    QString reason;
    const std::optional<ControlValues> values = ParseControlValues(file.readAll(), &reason);
    if (!values) {
        Error = Path + QStringLiteral(" is not a control values file: ") + reason;
        return false;
    }
    // The camera is captured once, so every write of this import goes to the camera loaded when it
    // began.
    const int camera = FControlsCamera;
    ApplyReport report;
    {
        const PauseKeeping pause(FKeepPaused);
        const DeviceControlAccess device{
            [this, camera] { return FBackend->deviceControls(camera); },
            [this, camera](unsigned id, long long value) { return FBackend->setDeviceControl(camera, id, value); }};
        // The rows are then shown from report.applied, so the panel matches what the device
        // accepted rather than what the file asked for.
        report = ApplyControlValues(*values, FVideoProcAmp.get(), FCameraControl.get(), device);
        if (const auto group = FVideoProcAmp)
            ShowKeptControls(*group, report.applied.videoProcAmp, TrackBars_VideoProcAmp, Checkbox_VideoProcAmp);
        if (const auto group = FCameraControl)
            ShowKeptControls(*group, report.applied.cameraControl, TrackBars_CameraControl, Checkbox_CameraControl);
    }
    // Only the accepted values are recorded. They are flushed at once rather than after the save
    // delay.
    if (FControlValues && FControlValues->RecordAll(report.applied))
        FlushControlValues();
    // The first number counts accepted values; the second counts every value the file holds.
    AddLog(ControlValuesReport(QStringLiteral("Control values: imported %1 of %2 from %3")
                                   .arg(report.restored)
                                   .arg(values->Count())
                                   .arg(Path),
                               report, values->unreadable));
    return true;
}

void TForm1::ExportControlValues1Click(QObject*)
{
    // When the options supply a chooser, it replaces the file dialog; true asks for a file to
    // save.
    const QString path = FOptions.ChooseControlValuesFile
                             ? FOptions.ChooseControlValuesFile(true)
                             : QFileDialog::getSaveFileName(this, QStringLiteral("Export Control Values"), QString(),
                                                            kFileFilter);
    // An empty path means the choice was cancelled, and nothing happens.
    if (path.isEmpty())
        return;
    QString error;
    if (!SaveControlValuesFile(path, error))
        ShowMessage(error);
}

void TForm1::ImportControlValues1Click(QObject*)
{
    const QString path = FOptions.ChooseControlValuesFile
                             ? FOptions.ChooseControlValuesFile(false)
                             : QFileDialog::getOpenFileName(this, QStringLiteral("Import Control Values"), QString(),
                                                            kFileFilter);
    // An empty path means the choice was cancelled, and nothing is read.
    if (path.isEmpty())
        return;
    QString error;
    if (!LoadControlValuesFile(path, error))
        ShowMessage(error);
}

} // namespace lensorva
