// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera/control_panel_controller.h"

#include "camera/camera_choice.h"
#include "camera/camera_settings_dialog.h"
#include "camera/control_catalogue.h"
#include "camera/control_panel.h"
#include "camera/control_track_bar.h"
#include "camera/hold_controller.h"
#include "platform/camera_backend.h"
#include "platform/camera_claim.h"
#include "platform/device_settings.h"
#include "platform/ini_file.h"
#include "platform/log_sink.h"
#include "platform/program_paths.h"
#include "platform/reported_errors.h"
#include "platform/status_panels.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <climits>
#include <span>

namespace lensorva {

namespace {

// The status panel to which ApplyRowValue and ApplyRowMode write a message about the row just
// changed.
constexpr int kStatusPanel = 2;
// Where the two columns' "Auto" headers stand, above the boxes.
constexpr QPoint kVideoProcAmpHeaderPos(240, 60);
constexpr QPoint kCameraControlHeaderPos(530, 60);
// The "Show unsupported controls" box, in the panel's top left corner.
constexpr QRect kShowUnsupportedGeometry(10, 14, 300, 30);
// The lists start this far below the lowest row.
constexpr int kListsGap = 3;
// Section and key under which the show-unsupported choice is stored as 1 or 0.
// ShowUnsupportedClick writes it and LoadSettings reads it.
const QString kSettingSection = QStringLiteral("Controls");
const QString kShowUnsupportedKey = QStringLiteral("ShowUnsupportedControls");

// Checks a row tag before it indexes a row array, so a negative or too large tag is dropped. For
// example, with 7 rows, index 7 and index -1 both fail.
template <typename Array> bool IsRow(const Array& rows, int index)
{
    return index >= 0 && static_cast<size_t>(index) < rows.size();
}

} // namespace

// The kept values and the hold controller are made here, before any rows or camera exist. Both
// work only through references and callbacks, and those stay empty until BuildRows and
// LoadCameraControls fill them.
ControlPanelController::ControlPanelController(ICameraBackend& backend, ILogSink& log, IStatusPanels& status,
                                               QListWidget& params, ControlValueItems valueItems,
                                               ControlPanelOptions options, const ICameraChoice& cameras,
                                               QWidget& window)
    : QObject(&window), FBackend(backend), FLog(log), FStatus(status), FParams(params), FOptions(std::move(options)),
      FCameras(cameras), FWindow(window)
{
    setObjectName(QStringLiteral("ControlPanelController"));
    // Receives FBinding and FRows by reference. It sees each later binding and the rows once
    // BuildRows has filled them.
    FKeptValues = std::make_unique<KeptValuesController>(FBackend, FLog, FBinding, FRows, valueItems,
                                                         FOptions.KeptValues, FCameras, FWindow, this);
    // With no hold item given, a QAction parented to this controller is made. HoldController then
    // always has an action to use, and that action ends with the controller.
    QAction* holdItem = valueItems.hold ? valueItems.hold : new QAction(this);
    FHold = std::make_unique<HoldController>(
        FBackend, FLog, *holdItem,
        [kept = FOptions.KeptValues] {
            return SettingsFileFor(kept.ConfigFolder, ProgramFilePath(kept.ExecutablePath));
        },
        FOptions.Hold, this);
    // The hold setting is read at construction, whereas the kept values and the show-unsupported
    // choice wait for LoadSettings.
    FHold->LoadSetting();
    // The signal carries only the group and the property. ShowDeviceChange reads the current state
    // from the bound group itself.
    connect(FHold.get(), &HoldController::DeviceChanged, this, [this](bool cameraControl, int property) {
        RunReportingErrors(FLog, [&] { ShowDeviceChange(cameraControl, property); });
    });
}

ControlPanelController::~ControlPanelController() = default;

// One handler per group serves every row: each lambda passes its own slider or box, and the
// handler recovers the row index from the widget's tag.
const ControlRows& ControlPanelController::BuildRows(QWidget& panel, QLabel& videoProcAmpHeader,
                                                     QLabel& cameraControlHeader)
{
    videoProcAmpHeader.move(kVideoProcAmpHeaderPos);
    for (int i = 0; i < VideoProcAmpPropertyCount; ++i) {
        const auto row = CreateControlRow(&panel, kVideoProcAmpColumnLeft, i,
                                          QString::fromLatin1(VideoProcAmpNames[static_cast<size_t>(i)]));
        FRows.videoProcAmpSliders[static_cast<size_t>(i)] = row.slider;
        FRows.videoProcAmpBoxes[static_cast<size_t>(i)] = row.box;
        FRows.videoProcAmpLabels[static_cast<size_t>(i)] = row.label;
        FRows.videoProcAmpValues[static_cast<size_t>(i)] = row.value;
        connect(row.slider, &QSlider::valueChanged, this,
                [this, slider = row.slider] { RunReportingErrors(FLog, [&] { VideoProcAmpTrackBarChange(slider); }); });
        connect(row.box, &QCheckBox::toggled, this,
                [this, box = row.box] { RunReportingErrors(FLog, [&] { VideoProcAmpAutoClick(box); }); });
    }
    cameraControlHeader.move(kCameraControlHeaderPos);
    for (int i = 0; i < CameraControlPropertyCount; ++i) {
        const auto row = CreateControlRow(&panel, kCameraControlColumnLeft, i,
                                          QString::fromLatin1(CameraControlNames[static_cast<size_t>(i)]));
        FRows.cameraControlSliders[static_cast<size_t>(i)] = row.slider;
        FRows.cameraControlBoxes[static_cast<size_t>(i)] = row.box;
        FRows.cameraControlLabels[static_cast<size_t>(i)] = row.label;
        FRows.cameraControlValues[static_cast<size_t>(i)] = row.value;
        connect(row.slider, &QSlider::valueChanged, this, [this, slider = row.slider] {
            RunReportingErrors(FLog, [&] { CameraControlTrackBarChange(slider); });
        });
        connect(row.box, &QCheckBox::toggled, this,
                [this, box = row.box] { RunReportingErrors(FLog, [&] { CameraControlAutoClick(box); }); });
    }
    // Stored only after all rows exist. LayoutRows does nothing while FPanel is null, so calling
    // LoadSettings before BuildRows places no rows.
    FPanel = &panel;
    // Created unchecked. LoadSettings later sets the saved choice without raising this box's
    // handler.
    FShowUnsupported = new QCheckBox(tr("Show unsupported controls"), &panel);
    FShowUnsupported->setObjectName(QStringLiteral("ShowUnsupportedControls"));
    FShowUnsupported->setGeometry(kShowUnsupportedGeometry);
    connect(FShowUnsupported, &QCheckBox::toggled, this,
            [this] { RunReportingErrors(FLog, [this] { ShowUnsupportedClick(); }); });
    // Tab walks the rows in catalogue order, slider then box, whatever their places.
    QWidget* previous = FShowUnsupported;
    // Links each widget after the previous one, starting from the show-unsupported box. The Tab
    // order is that box, slider 0, box 0, slider 1, box 1, and so on, first for video processing
    // and then for camera control.
    const auto chain = [&previous](QWidget* widget) {
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    };
    for (size_t i = 0; i < FRows.videoProcAmpSliders.size(); ++i) {
        chain(FRows.videoProcAmpSliders[i]);
        chain(FRows.videoProcAmpBoxes[i]);
    }
    for (size_t i = 0; i < FRows.cameraControlSliders.size(); ++i) {
        chain(FRows.cameraControlSliders[i]);
        chain(FRows.cameraControlBoxes[i]);
    }
    return FRows;
}

QString ControlPanelController::SettingsFile() const
{
    return SettingsFileFor(FOptions.KeptValues.ConfigFolder, ProgramFilePath(FOptions.KeptValues.ExecutablePath));
}

// The box and the layout are only affected once BuildRows has run; before that, only the kept
// values are read.
void ControlPanelController::LoadSettings()
{
    FKeptValues->LoadSetting();
    const std::optional<IniFile> ini = IniFile::Load(SettingsFile());
    if (FShowUnsupported) {
        // Without the blocker, setting the saved state would run ShowUnsupportedClick, which
        // writes the file back and lays out the rows a second time.
        const QSignalBlocker block(FShowUnsupported);
        // Only the stored integer 1 checks the box. A missing file, a missing key or any other
        // number leaves it unchecked, so unsupported rows start hidden.
        FShowUnsupported->setChecked(ini && ini->ReadInteger(kSettingSection, kShowUnsupportedKey, 0) == 1);
    }
    LayoutRows();
}

void ControlPanelController::ShowUnsupportedClick()
{
    // Saved at once, like the other choices of the panel.
    const QString path = SettingsFile();
    // If the folder cannot be made, or the file cannot be loaded, nothing is saved, but the rows
    // are still placed for the box's new state.
    if (QDir().mkpath(QFileInfo(path).path())) {
        if (std::optional<IniFile> ini = IniFile::Load(path)) {
            ini->WriteInteger(kSettingSection, kShowUnsupportedKey, FShowUnsupported->isChecked() ? 1 : 0);
            ini->Save(path);
        }
    }
    LayoutRows();
}

void ControlPanelController::LayoutRows()
{
    if (!FPanel)
        return;
    // Support is read back from the mark LoadControlGroup or LoadCameraControls left on each
    // slider, not from the device.
    std::array<bool, VideoProcAmpPropertyCount> videoProcAmp{};
    std::array<bool, CameraControlPropertyCount> cameraControl{};
    for (size_t i = 0; i < videoProcAmp.size(); ++i)
        videoProcAmp[i] = !IsUnsupportedRow(FRows.videoProcAmpSliders[i]);
    for (size_t i = 0; i < cameraControl.size(); ++i)
        cameraControl[i] = !IsUnsupportedRow(FRows.cameraControlSliders[i]);
    // PlaceControlRows returns one place per row: all video processing rows first, then all camera
    // control rows.
    const auto places =
        PlaceControlRows(videoProcAmp, cameraControl, FShowUnsupported && FShowUnsupported->isChecked());
    for (size_t i = 0; i < places.size(); ++i) {
        // Maps a flat place index back to its group and row. With N video processing rows, place N
        // is camera control row 0 and place N+1 is camera control row 1.
        const bool camera = i >= videoProcAmp.size();
        const size_t row = camera ? i - videoProcAmp.size() : i;
        const ControlRow widgets = camera ? ControlRow{FRows.cameraControlSliders[row], FRows.cameraControlBoxes[row],
                                                       FRows.cameraControlLabels[row], FRows.cameraControlValues[row]}
                                          : ControlRow{FRows.videoProcAmpSliders[row], FRows.videoProcAmpBoxes[row],
                                                       FRows.videoProcAmpLabels[row], FRows.videoProcAmpValues[row]};
        MoveControlRow(widgets, places[i]);
    }
    // The lists in the panel's layout start just below the lowest shown row. For example, if
    // ControlRowsBottom gives 500, the top margin becomes 503; the other margins are kept.
    if (QLayout* lists = FPanel->layout()) {
        const QMargins margins = lists->contentsMargins();
        lists->setContentsMargins(margins.left(), ControlRowsBottom(places) + kListsGap, margins.right(),
                                  margins.bottom());
    }
}

// The old state is undone in this order: the list, the binding, the hold watch and the claim.
// Nothing of the previous camera stays bound while the new one is looked up.
void ControlPanelController::LoadCameraControls(int CameraIndex)
{
    FParams.clear();
    FBinding = ControlBinding{};
    // Unbinding the hold with camera -1 stops changes of the old camera from reaching the rows of
    // the new one.
    FHold->Bind(-1, {}, {}, {});
    FClaim.reset();
    // A negative index skips the backend entirely. A positive index can still return nothing if
    // the camera is gone or offers no controls.
    auto interfaces = CameraIndex < 0 ? std::optional<CameraControlInterfaces>() : FBackend.Controls(CameraIndex);
    if (!interfaces) { // no camera, or no such camera (any more)
        FKeptValues->RestoreControlValues(-1);
        // No camera says what it lacks: every row stands where it was designed.
        for (QSlider* slider : FRows.videoProcAmpSliders)
            MarkUnsupportedRow(slider, false);
        for (QSlider* slider : FRows.cameraControlSliders)
            MarkUnsupportedRow(slider, false);
        LayoutRows();
        // Emits true for an index that is still in the camera list but offers no controls. It
        // emits false for -1 or for an index past the list.
        emit CameraBound(CameraIndex >= 0 && CameraIndex < FCameras.CameraCount());
        return;
    }
    FBinding.camera = CameraIndex;
    FBinding.cameraId = FBackend.CameraId(CameraIndex);
    FBinding.videoProcAmp = std::move(interfaces->videoProcAmp);
    FBinding.cameraControl = std::move(interfaces->cameraControl);
    // The window writes this camera from now on: the background keeper lets it go.
    if (!FOptions.CameraClaimFolder.isEmpty() && !FBinding.cameraId.empty())
        FClaim = std::make_unique<CameraClaim>(CameraClaimPath(FOptions.CameraClaimFolder, FBinding.cameraId));
    // Kept values are the only writes of a bind; the rows then show what the device holds.
    FKeptValues->RestoreControlValues(CameraIndex);
    // Runs after RestoreControlValues, so the rows show the device as left by the kept values.
    // WatchBoundControls comes last, so the hold watch starts from that state.
    ShowBoundControls();
    WatchBoundControls();
    emit CameraBound(true);
}

void ControlPanelController::WatchBoundControls()
{
    const int camera = FBinding.camera;
    // A camera index outside the list gives an empty name, not a failed lookup.
    const QString name = camera >= 0 && camera < FCameras.CameraCount() ? FCameras.CameraName(camera) : QString();
    FHold->Bind(camera, name, CameraControlInterfaces{FBinding.videoProcAmp, FBinding.cameraControl},
                [this](bool cameraControl, int property) { return FKeptValues->KeptState(cameraControl, property); });
}

void ControlPanelController::ShowDeviceChange(bool CameraGroup, int Property)
{
    // The shared pointer is copied, so the group stays alive for this call even if the binding
    // changes meanwhile. A group the camera lacks is ignored.
    const auto group = CameraGroup ? FBinding.cameraControl : FBinding.videoProcAmp;
    if (!group)
        return;
    // If the group cannot read the property, the row keeps what it shows.
    if (const auto state = group->Get(Property))
        ShowDeviceValue(CameraGroup, Property, *state);
}

void ControlPanelController::ShowDeviceValue(bool CameraGroup, int Property, const ControlState& State)
{
    const int count = CameraGroup ? int{CameraControlPropertyCount} : int{VideoProcAmpPropertyCount};
    // Checked here because RowOf uses at(), which throws for a property outside the group.
    if (Property < 0 || Property >= count)
        return;
    const Row row = RowOf(CameraGroup, Property);
    if (!row.slider || !row.box)
        return;
    // Both signals are blocked, so showing the device's state never runs the row handlers and
    // never writes it back.
    const QSignalBlocker blockSlider(row.slider);
    const QSignalBlocker blockBox(row.box);
    SetShownValue(row.slider, State.Value);
    // A box that is itself disabled keeps its state. Only an enabled box follows the device's
    // mode, and it counts as auto only when Flags equals ControlFlagAuto exactly.
    if (IsOwnEnabled(row.box))
        row.box->setChecked(State.Flags == ControlFlagAuto);
}

void ControlPanelController::ShowBoundControls()
{
    FParams.clear();
    // The header item goes first, then the video processing group's items, then the camera control
    // group's.
    FParams.addItem(ControlListHeader());
    // Local references: the binding may be replaced while a row is shown.
    if (const auto group = FBinding.videoProcAmp)
        LoadControlGroup(*group, VideoProcAmpNames, FRows.videoProcAmpSliders, FRows.videoProcAmpBoxes, &FParams);
    if (const auto group = FBinding.cameraControl)
        LoadControlGroup(*group, CameraControlNames, FRows.cameraControlSliders, FRows.cameraControlBoxes, &FParams);
    // A group the camera lacks leaves every row of it unsupported.
    if (!FBinding.videoProcAmp)
        for (QSlider* slider : FRows.videoProcAmpSliders)
            MarkUnsupportedRow(slider, true);
    if (!FBinding.cameraControl)
        for (QSlider* slider : FRows.cameraControlSliders)
            MarkUnsupportedRow(slider, true);
    // Runs after both groups have been marked, so the placement sees the support of every row.
    LayoutRows();
}

void ControlPanelController::CameraMoved(int CameraIndex)
{
    // Only the index changes. The groups, the id and the claim stay bound to the same device, and
    // any non-negative index counts as bound.
    FBinding.camera = CameraIndex;
    emit CameraBound(CameraIndex >= 0);
}

bool ControlPanelController::BoundCameraConnected() const
{
    // A group the camera lacks does not count against it. With no camera bound (-1), the result is
    // false whatever the groups say.
    const auto reachable = [](const std::shared_ptr<IControlInterface>& group) { return !group || group->Connected(); };
    return FBinding.camera >= 0 && reachable(FBinding.videoProcAmp) && reachable(FBinding.cameraControl);
}

void ControlPanelController::SetVideoProcAmpValue(int Property, int Value, bool Auto)
{
    // Only a write that the group reports as successful is kept. A failed or skipped write leaves
    // the kept values as they were.
    const int32_t flags = ControlWriteFlags(Auto);
    if (const auto group = FBinding.videoProcAmp; group && group->Set(Property, Value, flags))
        FKeptValues->KeepControlWrite(false, Property, Value, Auto);
}

void ControlPanelController::SetCameraControlValue(int Property, int Value, bool Auto)
{
    const int32_t flags = ControlWriteFlags(Auto);
    if (const auto group = FBinding.cameraControl; group && group->Set(Property, Value, flags))
        FKeptValues->KeepControlWrite(true, Property, Value, Auto);
}

void ControlPanelController::VideoProcAmpTrackBarChange(QObject* Sender)
{
    const int index = RowTag(Sender);
    // The cast and the tag check drop a sender of another type, or one whose tag is outside the
    // group.
    if (auto* slider = qobject_cast<QSlider*>(Sender); slider && IsRow(FRows.videoProcAmpSliders, index))
        ApplyRowValue(false, index, slider->value());
}

void ControlPanelController::CameraControlTrackBarChange(QObject* Sender)
{
    const int index = RowTag(Sender);
    if (auto* slider = qobject_cast<QSlider*>(Sender); slider && IsRow(FRows.cameraControlSliders, index))
        ApplyRowValue(true, index, slider->value());
}

void ControlPanelController::VideoProcAmpAutoClick(QObject* Sender)
{
    const int index = RowTag(Sender);
    if (auto* box = qobject_cast<QCheckBox*>(Sender); box && IsRow(FRows.videoProcAmpBoxes, index))
        ApplyRowMode(false, index, box->isChecked());
}

void ControlPanelController::CameraControlAutoClick(QObject* Sender)
{
    const int index = RowTag(Sender);
    if (auto* box = qobject_cast<QCheckBox*>(Sender); box && IsRow(FRows.cameraControlBoxes, index))
        ApplyRowMode(true, index, box->isChecked());
}

// The row's slider, box and catalogue name.
ControlPanelController::Row ControlPanelController::RowOf(bool CameraGroup, int Property) const
{
    // at() throws std::out_of_range for a property outside the group, rather than reading past the
    // row arrays.
    const auto row = static_cast<size_t>(Property);
    if (CameraGroup)
        return {FRows.cameraControlSliders.at(row), FRows.cameraControlBoxes.at(row),
                QString::fromLatin1(CameraControlNames.at(row))};
    return {FRows.videoProcAmpSliders.at(row), FRows.videoProcAmpBoxes.at(row),
            QString::fromLatin1(VideoProcAmpNames.at(row))};
}

void ControlPanelController::WriteRow(bool CameraGroup, int Property, int Value, bool Auto)
{
    if (CameraGroup)
        SetCameraControlValue(Property, Value, Auto);
    else
        SetVideoProcAmpValue(Property, Value, Auto);
}

// A new value for a row, however it came (slider, socket, sweep, preset): clamped to the
// row's range and snapped to its step before anything is written, the row set to it
// without raising its handlers again, and one write of the final value and mode. Moving
// a value takes the control out of auto mode where the operator can choose the mode.
void ControlPanelController::ApplyRowValue(bool CameraGroup, int Property, int Value)
{
    const Row row = RowOf(CameraGroup, Property);
    // Snapping can land outside the slider's range, so the result is clamped a second time. For
    // example, if snapping raised 255 to 260 against a maximum of 255, the value written would be
    // 255.
    const int clamped = std::clamp(Value, row.slider->minimum(), row.slider->maximum());
    const int snapped =
        std::clamp(SnapToStep(clamped, TrackBarStep(row.slider)), row.slider->minimum(), row.slider->maximum());
    SetShownValue(row.slider, snapped);
    bool toManual = false;
    // Only a box that is enabled on its own and checked is cleared. A control whose box is
    // disabled keeps whatever mode its box shows.
    if (IsOwnEnabled(row.box) && row.box->isChecked()) {
        const QSignalBlocker block(row.box);
        row.box->setChecked(false);
        row.slider->setToolTip(QString::number(snapped));
        toManual = true;
    }
    // The camera group's status ends on the mode it left, the other group's on its value.
    if (CameraGroup)
        FStatus.SetPanelText(kStatusPanel,
                             toManual ? AutoModeStatus(row.name, false) : CameraControlValueStatus(row.name, snapped));
    else
        FStatus.SetPanelText(kStatusPanel, VideoProcAmpValueStatus(row.name, snapped));
    // The mode written is the box's state after the step above: manual if it was just cleared,
    // otherwise whatever the box shows.
    WriteRow(CameraGroup, Property, snapped, row.box->isChecked());
}

// A new mode for a row: the box set to it without raising its handler again, and one
// write of the slider's value with that mode.
void ControlPanelController::ApplyRowMode(bool CameraGroup, int Property, bool Automatic)
{
    // The box is set even when it is disabled. The blocker's scope ends before the write, so later
    // toggles raise the handler again.
    const Row row = RowOf(CameraGroup, Property);
    {
        const QSignalBlocker block(row.box);
        row.box->setChecked(Automatic);
    }
    FStatus.SetPanelText(kStatusPanel, AutoModeStatus(row.name, Automatic));
    // Writes the slider's current value, so a mode change keeps the shown value. The tooltip is
    // set after the write.
    WriteRow(CameraGroup, Property, row.slider->value(), Automatic);
    row.slider->setToolTip(QString::number(row.slider->value()));
}

// The pause's scope closes before KeepResetValues, so the reset is kept once as its end state and
// not as one entry per control.
void ControlPanelController::ResetToDefault()
{
    {
        // The steps on the way are not kept, only the end state below.
        const PauseKeeping pause = FKeptValues->PauseKeepingWrites();
        if (const auto group = FBinding.videoProcAmp)
            ResetControlGroup(*group, FRows.videoProcAmpSliders, FRows.videoProcAmpBoxes);
        if (const auto group = FBinding.cameraControl)
            ResetControlGroup(*group, FRows.cameraControlSliders, FRows.cameraControlBoxes);
    }
    FKeptValues->KeepResetValues();
    FLog.AddLog(QStringLiteral("System: All camera parameters reset to hardware defaults."));
}

void ControlPanelController::ShowSettingsDialog()
{
    // Without a video processing group, the dialog does not open, even if the camera has camera
    // controls.
    if (!FBinding.videoProcAmp)
        return;
    // Bound to the device itself for the dialog's life: a camera plugged in or out
    // meanwhile never receives this one's values.
    const std::unique_ptr<IDeviceSettings> settings = FBackend.OpenDeviceSettings(FBinding.camera);
    const std::vector<DeviceControlInfo> controls = settings ? settings->Controls() : std::vector<DeviceControlInfo>{};
    if (controls.empty()) {
        FLog.ShowMessage(NoPropertyPagesMessage());
        return;
    }
    {
        // The lambdas capture this reference, and the dialog ends with the inner scope, before
        // `settings` is destroyed, so the device outlives every call the dialog makes.
        IDeviceSettings& device = *settings;
        TCameraSettingsDialog dialog(
            controls, [&device](unsigned id, long long value) { return device.Set(id, value); },
            [&device] { return device.Controls(); }, &FWindow, [&device] { return device.TakeChanges(); });
        // Each value written in the dialog is kept and shown on its row while the dialog is still
        // open.
        connect(&dialog, &TCameraSettingsDialog::ControlWritten, this,
                [this](const DeviceControlInfo& control, long long value) {
                    FKeptValues->KeepDialogWrite(control, value);
                    ShowDialogWrite(control, value);
                });
        // A configured runner replaces the modal exec, for example to drive the dialog without
        // blocking.
        if (FOptions.RunCameraSettingsDialog)
            FOptions.RunCameraSettingsDialog(dialog);
        else
            dialog.exec();
    }
    // Runs only after the dialog has closed, whichever way it was run.
    ShowControlsAfterDialog();
}

// A value written in the dialog shows in its row at once (the panel may be in view
// beside the dialog); a control of the device's own units waits for the reload.
void ControlPanelController::ShowDialogWrite(const DeviceControlInfo& control, long long value)
{
    if (control.kind != DeviceControlInfo::Kind::Integer)
        return;
    const auto link = FBackend.CatalogueControl(control.id);
    // Writes with no catalogue link, in the device's own units, or switching auto mode are left
    // for ShowControlsAfterDialog to show.
    if (!link || link->deviceUnits || link->autoSwitch)
        return;
    const auto& sliders = link->cameraControl ? std::span<QSlider* const>(FRows.cameraControlSliders)
                                              : std::span<QSlider* const>(FRows.videoProcAmpSliders);
    // Drops a linked property outside its group. The value is narrowed to int by clamping, so
    // 5000000000 shows as INT_MAX.
    if (link->property >= 0 && static_cast<size_t>(link->property) < sliders.size())
        SetShownValue(sliders[static_cast<size_t>(link->property)],
                      static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX)));
}

void ControlPanelController::RestoreRow(bool CameraGroup, int Property, const ControlState& State)
{
    // Auto only when Flags equals ControlFlagAuto exactly. Any other flags restore through
    // ApplyRowValue, which clamps, snaps and writes once in manual or the box's mode.
    const bool automatic = State.Flags == ControlFlagAuto;
    if (!automatic) {
        ApplyRowValue(CameraGroup, Property, State.Value);
        return;
    }
    const Row row = RowOf(CameraGroup, Property);
    // In auto mode the slider is first set to the held value, so the single write in ApplyRowMode
    // carries that value with auto.
    SetShownValue(row.slider, State.Value);
    ApplyRowMode(CameraGroup, Property, true);
}

// The controls listed again after the settings dialog. What the operator set there is
// on the device: the rows show the device's values and modes, read from it, and nothing
// is written (neither defaults nor kept values). A camera that changed meanwhile (a
// re-scan while the dialog was open) is loaded as any newly selected one.
void ControlPanelController::ShowControlsAfterDialog()
{
    const int cameraIndex = FCameras.SelectedCamera();
    std::optional<CameraControlInterfaces> interfaces;
    // Interfaces are fetched again only when the selected camera is still the bound one.
    // Otherwise, or if the fetch fails, the camera is bound afresh, and a fresh bind does restore
    // kept values.
    if (cameraIndex >= 0 && cameraIndex == FBinding.camera)
        interfaces = FBackend.Controls(cameraIndex);
    if (!interfaces) {
        LoadCameraControls(cameraIndex);
        return;
    }
    // Only the groups are replaced. The camera index, its id and the claim stay as they were.
    FBinding.videoProcAmp = std::move(interfaces->videoProcAmp);
    FBinding.cameraControl = std::move(interfaces->cameraControl);
    ShowBoundControls();
    WatchBoundControls();
}

} // namespace lensorva
