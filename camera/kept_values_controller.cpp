// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera/kept_values_controller.h"

#include "camera/camera_choice.h"
#include "camera/control_catalogue.h"
#include "camera/control_panel.h"
#include "camera/control_readback.h"
#include "camera/control_value_keeper.h"
#include "platform/atomic_file.h"
#include "platform/camera_backend.h"
#include "platform/ini_file.h"
#include "platform/log_sink.h"
#include "platform/program_paths.h"
#include "platform/reported_errors.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace lensorva {

namespace {

const QString kSettingSection = QStringLiteral("Controls");
const QString kSettingKey = QStringLiteral("KeepControlValues");
const char* const kFileFilter =
    QT_TRANSLATE_NOOP("lensorva::KeptValuesController", "Control values (*.ini);;All files (*)");

// A file of control values is small; a larger one is not read whole.
constexpr qint64 kMaxImportSize = 1 << 20;

// Tells the keeper which values kept by the device's own name stand for a catalogue
// control, so that each control is kept once.
void LinkDeviceNamedValues(ControlValueKeeper& keeper, ICameraBackend& backend,
                           const std::vector<DeviceControlInfo>& controls)
{
    for (const DeviceControlInfo& control : controls)
        if (const auto link = backend.CatalogueControl(control.id); link && link->deviceUnits)
            keeper.LinkExtra(QString::fromStdString(control.name), link->cameraControl, link->property);
}

DeviceControlAccess DeviceOf(ICameraBackend& backend, int camera)
{
    return {[&backend, camera] { return backend.DeviceControls(camera); },
            [&backend, camera](unsigned id, long long value) { return backend.SetDeviceControl(camera, id, value); }};
}

} // namespace

// Keeps references to the panel's binding and rows, so every call reads the camera and rows bound
// at that moment; those objects must outlive the controller. Keeping stays off until LoadSetting
// or the keep item turns it on.
KeptValuesController::KeptValuesController(ICameraBackend& backend, ILogSink& log, const ControlBinding& binding,
                                           const ControlRows& rows, ControlValueItems items, KeptValuesOptions options,
                                           const ICameraChoice& cameras, QWidget& dialogParent, QObject* parent)
    : QObject(parent), FBackend(backend), FLog(log), FBinding(binding), FRows(rows), FItems(items),
      FOptions(std::move(options)), FCameras(cameras), FDialogParent(dialogParent)
{
    setObjectName(QStringLiteral("KeptValuesController"));
    // Each menu item runs its handler through RunReportingErrors, so an exception from the
    // backend, the keeper or a file becomes a message to the operator instead of leaving the slot.
    ConnectItem(FItems.keep, [this] { KeepControlValues1Click(); });
    ConnectItem(FItems.exportValues, [this] { ExportControlValues1Click(); });
    ConnectItem(FItems.importValues, [this] { ImportControlValues1Click(); });
}

KeptValuesController::~KeptValuesController() = default;

// The handler is copied into the lambda, and the connection uses this controller as its context,
// so the connection ends when the controller is destroyed.
template <typename Handler> void KeptValuesController::ConnectItem(QAction* item, Handler handler)
{
    connect(item, &QAction::triggered, this, [this, handler] { RunReportingErrors(FLog, handler); });
}

// The path comes from the options; empty folder and executable path fall back to the defaults
// described in the header.
QString KeptValuesController::SettingsFile() const
{
    return SettingsFileFor(FOptions.ConfigFolder, ProgramFilePath(FOptions.ExecutablePath));
}

void KeptValuesController::LoadSetting()
{
    // A missing or unloadable settings file, or any stored value other than 1, leaves keeping off.
    const std::optional<IniFile> ini = IniFile::Load(SettingsFile());
    const bool keep = ini && ini->ReadInteger(kSettingSection, kSettingKey, 0) == 1;
    {
        // Signals are blocked while the item takes the saved state, so nothing listening to its
        // change signals treats the restored state as the operator's choice.
        const QSignalBlocker blocker(FItems.keep);
        FItems.keep->setChecked(keep);
    }
    // Only when the setting is on does a keeper exist; it holds no camera until
    // RestoreControlValues binds one.
    if (keep)
        FControlValues = std::make_unique<ControlValueKeeper>(ControlValuesFolderBeside(SettingsFile()));
}

std::optional<KeptControl> KeptValuesController::KeptState(bool CameraControl, int Property) const
{
    // Nothing is reported when keeping is off or no camera is bound to the keeper; otherwise the
    // catalogue entry is returned, which may itself be empty.
    if (!FControlValues || !FControlValues->IsBound())
        return std::nullopt;
    return FControlValues->Values().Catalogue(CameraControl, Property);
}

void KeptValuesController::KeepControlValues1Click()
{
    const bool keep = FItems.keep->isChecked();
    // Saved at once: the choice must hold at the next start even after a crash.
    const QString path = SettingsFile();
    // If the folder cannot be made or the file cannot be loaded, the choice is not saved, but the
    // switch below still takes effect for this run.
    if (QDir().mkpath(QFileInfo(path).path())) {
        if (std::optional<IniFile> ini = IniFile::Load(path)) {
            ini->WriteInteger(kSettingSection, kSettingKey, keep ? 1 : 0);
            ini->Save(path);
        }
    }
    // Turning off flushes first, so values still waiting on the save timer are written before the
    // keeper is dropped.
    if (!keep) {
        FlushControlValues();
        FControlValues.reset();
        return;
    }
    // A repeated on-click keeps the existing keeper and its binding as they are.
    if (FControlValues)
        return;
    FControlValues = std::make_unique<ControlValueKeeper>(ControlValuesFolderBeside(path));
    // From now on the bound camera's writes are kept, beside what its file already holds.
    const int camera = FBinding.camera;
    // The keeper is bound only when the panel's camera index lies inside the camera list; with -1
    // it stays unbound until RestoreControlValues binds it.
    if (camera >= 0 && camera < FCameras.CameraCount()) {
        const auto bound =
            FControlValues->Bind(FCameras.CameraName(camera), QString::fromStdString(FBackend.CameraIdentity(camera)));
        // A binding problem is only logged; keeping stays on.
        if (!bound.problem.isEmpty())
            FLog.AddLog(bound.problem);
    }
}

void KeptValuesController::RestoreControlValues(int CameraIndex)
{
    if (!FControlValues)
        return;
    // An index outside the list, such as -1 for no camera, unbinds the keeper and logs each
    // problem Unbind reports.
    if (CameraIndex < 0 || CameraIndex >= FCameras.CameraCount()) {
        for (const QString& problem : FControlValues->Unbind())
            FLog.AddLog(problem);
        return;
    }
    const QString name = FCameras.CameraName(CameraIndex);
    const auto bound = FControlValues->Bind(name, QString::fromStdString(FBackend.CameraIdentity(CameraIndex)));
    if (!bound.problem.isEmpty())
        FLog.AddLog(bound.problem);
    // Without values for this camera nothing is written to the device; a problem, if any, was
    // logged above.
    if (!bound.values)
        return;
    // The pause lasts to the end of the method, so the writes ApplyControlValues makes are not
    // recorded again through KeepControlWrite or KeepDialogWrite.
    const PauseKeeping pause(FKeepPaused);
    const DeviceControlAccess device = DeviceOf(FBackend, CameraIndex);
    // The links are set before Values() is read, so the keeper knows which device-named extras
    // stand for catalogue controls when the values are applied.
    if (!bound.values->extras.empty())
        LinkDeviceNamedValues(*FControlValues, FBackend, device.list());
    // A control kept in both forms (an older file) is applied once, in the device's form.
    const ControlValues values = FControlValues->Values();
    const ApplyReport report =
        ApplyControlValues(values, FBinding.videoProcAmp.get(), FBinding.cameraControl.get(), device, true);
    // The line counts restored controls against all kept values: with 9 kept and 7 accepted it
    // reads "restored 7 of 9 for" the camera's name, followed by what the report adds.
    FLog.AddLog(ControlValuesReport(
        QStringLiteral("Control values: restored %1 of %2 for %3").arg(report.restored).arg(values.Count()).arg(name),
        report, bound.values->unreadable));
}

void KeptValuesController::KeepControlWrite(bool CameraControl, int Property, int Value, bool Auto)
{
    // Writes are dropped while keeping is off, while any PauseKeeping lives, or while the panel
    // has no camera bound.
    if (!FControlValues || FKeepPaused > 0 || FBinding.camera < 0)
        return;
    // Saving is scheduled only when Record reports a change, so repeating the same value does not
    // restart the timer.
    if (FControlValues->Record(CameraControl, Property, KeptControl{Value, Auto}))
        ScheduleControlValuesSave();
}

void KeptValuesController::ScheduleControlValuesSave()
{
    // The timer is made on first use, single-shot and owned by this controller. Each start
    // restarts it, so a slider dragged with a write every 100 ms and a 500 ms delay saves once,
    // 500 ms after the last write.
    if (!FControlValuesSave) {
        FControlValuesSave = new QTimer(this);
        FControlValuesSave->setSingleShot(true);
        connect(FControlValuesSave, &QTimer::timeout, this, [this] { FlushControlValues(); });
    }
    // A negative delay is clamped to 0, which saves on the next pass of the event loop.
    FControlValuesSave->start(std::max(0, FOptions.ControlValuesSaveDelayMs));
}

void KeptValuesController::KeepDialogWrite(const DeviceControlInfo& Control, long long Value)
{
    // A button carries no value to keep, so it is never recorded.
    if (!FControlValues || FKeepPaused > 0 || FBinding.camera < 0 || Control.kind == DeviceControlInfo::Kind::Button)
        return;
    const auto link = FBackend.CatalogueControl(Control.id);
    if (!link || link->deviceUnits) {
        const QString name = QString::fromStdString(Control.name);
        // A control with no catalogue counterpart is kept only under its device name.
        if (!link) {
            if (FControlValues->RecordExtra(name, Value))
                ScheduleControlValuesSave();
            return;
        }
        // The device's own form of a catalogue control (exposure time and mode): kept as
        // a pair from the device, so a restore sets the mode and then a value it accepts.
        bool changed = false;
        // The list is read fresh from the device, so the partner controls are recorded with the
        // values they hold now.
        const std::vector<DeviceControlInfo> controls = FBackend.DeviceControls(FBinding.camera);
        LinkDeviceNamedValues(*FControlValues, FBackend, controls);
        FControlValues->LinkExtra(name, link->cameraControl, link->property);
        // RecordExtra stands left of the ||, so it runs even when an earlier step already marked a
        // change.
        changed = FControlValues->RecordExtra(name, Value) || changed;
        for (const DeviceControlInfo& other : controls) {
            const auto otherLink = FBackend.CatalogueControl(other.id);
            // Partners are the other non-button controls linked in device units to the same
            // catalogue control and property.
            if (other.id != Control.id && other.kind != DeviceControlInfo::Kind::Button && otherLink &&
                otherLink->deviceUnits && otherLink->cameraControl == link->cameraControl &&
                otherLink->property == link->property)
                changed = FControlValues->RecordExtra(QString::fromStdString(other.name), other.value) || changed;
        }
        if (changed)
            ScheduleControlValuesSave();
        return;
    }
    // A plain catalogue control is kept as manual, its value clamped to int: 5,000,000,000 is kept
    // as 2,147,483,647.
    if (!link->autoSwitch) {
        KeepControlWrite(link->cameraControl, link->property,
                         static_cast<int>(std::clamp<long long>(Value, INT_MIN, INT_MAX)), false);
        return;
    }
    // A mode switch keeps the value: the one kept, else the one the panel shows.
    const auto& kept = FControlValues->Values().Catalogue(link->cameraControl, link->property);
    // For an auto switch, Value is only the mode, with nonzero meaning auto. The slider is looked
    // up with at(), which throws for a property past the panel's rows.
    const QSlider* slider = link->cameraControl ? FRows.cameraControlSliders.at(static_cast<size_t>(link->property))
                                                : FRows.videoProcAmpSliders.at(static_cast<size_t>(link->property));
    KeepControlWrite(link->cameraControl, link->property, kept ? kept->value : slider->value(), Value != 0);
}

void KeptValuesController::KeepResetValues()
{
    // Like other writes, the defaults are not kept while paused or with no camera bound.
    if (!FControlValues || FKeepPaused > 0 || FBinding.camera < 0)
        return;
    // The reset's end state: every readable control at its default, auto where it offers both modes.
    for (const bool camera : {false, true}) {
        // Each group the panel lacks is skipped, and each property whose range cannot be read is
        // left as it was kept.
        const auto group = camera ? FBinding.cameraControl : FBinding.videoProcAmp;
        if (!group)
            continue;
        const int count = camera ? int{CameraControlPropertyCount} : int{VideoProcAmpPropertyCount};
        for (int property = 0; property < count; ++property)
            if (const auto range = group->GetRange(property))
                KeepControlWrite(camera, property, range->Default,
                                 range->CapsFlags == (ControlFlagAuto | ControlFlagManual));
    }
}

void KeptValuesController::FlushControlValues()
{
    // The pending timer is stopped first, so a flush made directly is not repeated when the timer
    // fires.
    if (FControlValuesSave)
        FControlValuesSave->stop();
    // Problems from the keeper's Flush are logged one per line.
    if (!FControlValues)
        return;
    for (const QString& problem : FControlValues->Flush())
        FLog.AddLog(problem);
}

ControlValues KeptValuesController::CurrentControlValues()
{
    const int bound = FBinding.camera;
    ControlValues values;
    // Callers check the bound index through ProfileRequestProblem before this is reached.
    values.cameraName = FCameras.CameraName(bound);
    values.identity = QString::fromStdString(FBackend.CameraIdentity(bound));
    // What the camera holds, read from it (the panel may lag behind the settings dialog);
    // the row as shown where the device cannot say.
    for (const bool camera : {false, true}) {
        const auto group = camera ? FBinding.cameraControl : FBinding.videoProcAmp;
        if (!group)
            continue;
        // Each row is read from the device where possible; ReadControlStates falls back to the
        // panel's slider and box for that row.
        const auto states = camera ? ReadControlStates(*group, FRows.cameraControlSliders, FRows.cameraControlBoxes)
                                   : ReadControlStates(*group, FRows.videoProcAmpSliders, FRows.videoProcAmpBoxes);
        for (size_t row = 0; row < states.size(); ++row)
            values.Catalogue(camera, static_cast<int>(row)) = states[row];
    }
    // The settings dialog's other controls are known only where they were kept; their
    // values are the device's now.
    if (!FControlValues || !FControlValues->IsBound() || FControlValues->Values().extras.empty())
        return values;
    const std::vector<DeviceControlInfo> controls = FBackend.DeviceControls(bound);
    for (const auto& [name, kept] : FControlValues->Values().extras) {
        const auto control =
            std::find_if(controls.begin(), controls.end(), [&wanted = name](const DeviceControlInfo& info) {
                return wanted.compare(QString::fromStdString(info.name), Qt::CaseInsensitive) == 0;
            });
        // A kept control the device no longer lists is written with its kept value.
        if (control == controls.end()) {
            values.SetExtra(name, kept);
            continue;
        }
        values.SetExtra(name, control->value);
        // One control, once: its device form is the exact one.
        if (const auto link = FBackend.CatalogueControl(control->id); link && link->deviceUnits)
            values.Catalogue(link->cameraControl, link->property).reset();
    }
    return values;
}

QString KeptValuesController::ProfileRequestProblem(const QString& Path) const
{
    // The path is checked before the camera, so an empty path with no camera reports the path.
    if (Path.isEmpty())
        return QStringLiteral("No profile_path given");
    if (FBinding.camera < 0 || FBinding.camera >= FCameras.CameraCount())
        return QStringLiteral("No camera selected");
    return {};
}

bool KeptValuesController::SaveControlValuesFile(const QString& Path, QString& Error)
{
    Error = ProfileRequestProblem(Path);
    if (!Error.isEmpty())
        return false;
    const ControlValues values = CurrentControlValues();
    IniFile ini;
    WriteControlValues(values, ini);
    // On a failed write nothing is logged and Error names the path.
    if (!WriteFileAtomically(Path, ini.Serialize())) {
        Error = QStringLiteral("Cannot write ") + Path;
        return false;
    }
    FLog.AddLog(
        QStringLiteral("Control values: exported %1 of %2 to %3").arg(values.Count()).arg(values.cameraName, Path));
    return true;
}

bool KeptValuesController::LoadControlValuesFile(const QString& Path, QString& Error)
{
    Error = ProfileRequestProblem(Path);
    if (!Error.isEmpty())
        return false;
    QFile file(Path);
    const QFileInfo info(Path);
    // Anything other than a regular file, or larger than 1,048,576 bytes, is rejected before the
    // file is read.
    if (!info.isFile() || info.size() > kMaxImportSize) {
        Error = Path + QStringLiteral(" is not a control values file");
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        Error = QStringLiteral("Cannot read ") + Path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    QString reason;
    // A parse failure returns its reason, which is appended to the error.
    const std::optional<ControlValues> values = ParseControlValues(file.readAll(), &reason);
    if (!values) {
        Error = Path + QStringLiteral(" is not a control values file: ") + reason;
        return false;
    }
    ApplyReport report;
    {
        // The pause covers the device writes and the redrawn rows, so neither is recorded as the
        // operator's.
        const PauseKeeping pause(FKeepPaused);
        const auto videoProcAmp = FBinding.videoProcAmp;
        const auto cameraControl = FBinding.cameraControl;
        report =
            ApplyControlValues(*values, videoProcAmp.get(), cameraControl.get(), DeviceOf(FBackend, FBinding.camera));
        // Rows are redrawn only for the controls the report lists as applied, read back from the
        // device.
        if (videoProcAmp)
            ShowControlStates(*videoProcAmp, ReadKeptControlStates(*videoProcAmp, report.applied.videoProcAmp),
                              FRows.videoProcAmpSliders, FRows.videoProcAmpBoxes);
        if (cameraControl)
            ShowControlStates(*cameraControl, ReadKeptControlStates(*cameraControl, report.applied.cameraControl),
                              FRows.cameraControlSliders, FRows.cameraControlBoxes);
    }
    // The applied values are recorded into the keeper in one step, since the pause kept each
    // single write out, and flushed at once rather than after the delay.
    if (FControlValues && FControlValues->RecordAll(report.applied))
        FlushControlValues();
    FLog.AddLog(ControlValuesReport(
        QStringLiteral("Control values: imported %1 of %2 from %3").arg(report.restored).arg(values->Count()).arg(Path),
        report, values->unreadable));
    return true;
}

void KeptValuesController::ExportControlValues1Click()
{
    // An injected chooser replaces the dialog; an empty path means the choice was cancelled.
    QString path =
        FOptions.ChooseControlValuesFile
            ? FOptions.ChooseControlValuesFile(true)
            : QFileDialog::getSaveFileName(&FDialogParent, tr("Export Control Values"), QString(), tr(kFileFilter));
    if (path.isEmpty())
        return;
    // A name typed without extension gets the filter's.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".ini");
    QString error;
    // A failure is shown to the operator; on success SaveControlValuesFile logs the counts and
    // this line logs the path.
    if (!SaveControlValuesFile(path, error)) {
        FLog.ShowMessage(error);
        return;
    }
    FLog.AddLog(QStringLiteral("Control values: exported to %1").arg(path));
}

void KeptValuesController::ImportControlValues1Click()
{
    const QString path =
        FOptions.ChooseControlValuesFile
            ? FOptions.ChooseControlValuesFile(false)
            : QFileDialog::getOpenFileName(&FDialogParent, tr("Import Control Values"), QString(), tr(kFileFilter));
    if (path.isEmpty())
        return;
    QString error;
    // Only a failure produces a message; LoadControlValuesFile logs a success itself.
    if (!LoadControlValuesFile(path, error))
        FLog.ShowMessage(error);
}

} // namespace lensorva
