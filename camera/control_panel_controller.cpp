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
#include "platform/log_sink.h"
#include "platform/program_paths.h"
#include "platform/reported_errors.h"
#include "platform/status_panels.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>

namespace lensorva {

namespace {

constexpr int kStatusPanel = 2;
// Where the two columns' "Auto" headers stand, above the boxes.
constexpr QPoint kVideoProcAmpHeaderPos(240, 60);
constexpr QPoint kCameraControlHeaderPos(530, 60);

template <typename Array> bool IsRow(const Array& rows, int index)
{
    return index >= 0 && static_cast<size_t>(index) < rows.size();
}

} // namespace

ControlPanelController::ControlPanelController(ICameraBackend& backend, ILogSink& log, IStatusPanels& status,
                                               QListWidget& params, ControlValueItems valueItems,
                                               ControlPanelOptions options, const ICameraChoice& cameras,
                                               QWidget& window)
    : QObject(&window), FBackend(backend), FLog(log), FStatus(status), FParams(params), FOptions(std::move(options)),
      FCameras(cameras), FWindow(window)
{
    setObjectName(QStringLiteral("ControlPanelController"));
    FKeptValues = std::make_unique<KeptValuesController>(FBackend, FLog, FBinding, FRows, valueItems,
                                                         FOptions.KeptValues, FCameras, FWindow, this);
    QAction* holdItem = valueItems.hold ? valueItems.hold : new QAction(this);
    FHold = std::make_unique<HoldController>(
        FBackend, FLog, *holdItem,
        [kept = FOptions.KeptValues] {
            return SettingsFileFor(kept.ConfigFolder, ProgramFilePath(kept.ExecutablePath));
        },
        FOptions.Hold, this);
    FHold->LoadSetting();
    connect(FHold.get(), &HoldController::DeviceChanged, this, [this](bool cameraControl, int property) {
        RunReportingErrors(FLog, [&] { ShowDeviceChange(cameraControl, property); });
    });
}

ControlPanelController::~ControlPanelController() = default;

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
        connect(row.slider, &QSlider::valueChanged, this, [this, slider = row.slider] {
            RunReportingErrors(FLog, [&] { CameraControlTrackBarChange(slider); });
        });
        connect(row.box, &QCheckBox::toggled, this,
                [this, box = row.box] { RunReportingErrors(FLog, [&] { CameraControlAutoClick(box); }); });
    }
    return FRows;
}

void ControlPanelController::LoadCameraControls(int CameraIndex)
{
    FParams.clear();
    FBinding = ControlBinding{};
    FHold->Bind(-1, {}, {}, {});
    FClaim.reset();
    auto interfaces = CameraIndex < 0 ? std::optional<CameraControlInterfaces>() : FBackend.Controls(CameraIndex);
    if (!interfaces) { // no camera, or no such camera (any more)
        FKeptValues->RestoreControlValues(-1);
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
    ShowBoundControls();
    WatchBoundControls();
}

void ControlPanelController::WatchBoundControls()
{
    const int camera = FBinding.camera;
    const QString name = camera >= 0 && camera < FCameras.CameraCount() ? FCameras.CameraName(camera) : QString();
    FHold->Bind(camera, name, CameraControlInterfaces{FBinding.videoProcAmp, FBinding.cameraControl},
                [this](bool cameraControl, int property) { return FKeptValues->KeptState(cameraControl, property); });
}

void ControlPanelController::ShowDeviceChange(bool CameraGroup, int Property)
{
    const auto group = CameraGroup ? FBinding.cameraControl : FBinding.videoProcAmp;
    if (!group)
        return;
    if (const auto state = group->Get(Property))
        ShowDeviceValue(CameraGroup, Property, *state);
}

void ControlPanelController::ShowDeviceValue(bool CameraGroup, int Property, const ControlState& State)
{
    const int count = CameraGroup ? int{CameraControlPropertyCount} : int{VideoProcAmpPropertyCount};
    if (Property < 0 || Property >= count)
        return;
    const Row row = RowOf(CameraGroup, Property);
    if (!row.slider || !row.box)
        return;
    const QSignalBlocker blockSlider(row.slider);
    const QSignalBlocker blockBox(row.box);
    row.slider->setValue(State.Value);
    if (IsOwnEnabled(row.box))
        row.box->setChecked(State.Flags == ControlFlagAuto);
}

void ControlPanelController::ShowBoundControls()
{
    FParams.clear();
    FParams.addItem(ControlListHeader());
    // Local references: the binding may be replaced while a row is shown.
    if (const auto group = FBinding.videoProcAmp)
        LoadControlGroup(*group, VideoProcAmpNames, FRows.videoProcAmpSliders, FRows.videoProcAmpBoxes, &FParams);
    if (const auto group = FBinding.cameraControl)
        LoadControlGroup(*group, CameraControlNames, FRows.cameraControlSliders, FRows.cameraControlBoxes, &FParams);
}

void ControlPanelController::CameraMoved(int CameraIndex)
{
    FBinding.camera = CameraIndex;
}

bool ControlPanelController::BoundCameraConnected() const
{
    const auto reachable = [](const std::shared_ptr<IControlInterface>& group) { return !group || group->Connected(); };
    return FBinding.camera >= 0 && reachable(FBinding.videoProcAmp) && reachable(FBinding.cameraControl);
}

void ControlPanelController::SetVideoProcAmpValue(int Property, int Value, bool Auto)
{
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
    const int clamped = std::clamp(Value, row.slider->minimum(), row.slider->maximum());
    const int snapped =
        std::clamp(SnapToStep(clamped, TrackBarStep(row.slider)), row.slider->minimum(), row.slider->maximum());
    {
        const QSignalBlocker block(row.slider);
        row.slider->setValue(snapped);
    }
    bool toManual = false;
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
    WriteRow(CameraGroup, Property, snapped, row.box->isChecked());
}

// A new mode for a row: the box set to it without raising its handler again, and one
// write of the slider's value with that mode.
void ControlPanelController::ApplyRowMode(bool CameraGroup, int Property, bool Automatic)
{
    const Row row = RowOf(CameraGroup, Property);
    {
        const QSignalBlocker block(row.box);
        row.box->setChecked(Automatic);
    }
    FStatus.SetPanelText(kStatusPanel, AutoModeStatus(row.name, Automatic));
    WriteRow(CameraGroup, Property, row.slider->value(), Automatic);
    row.slider->setToolTip(QString::number(row.slider->value()));
}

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
        IDeviceSettings& device = *settings;
        TCameraSettingsDialog dialog(
            controls, [&device](unsigned id, long long value) { return device.Set(id, value); },
            [&device] { return device.Controls(); }, &FWindow, [&device] { return device.TakeChanges(); });
        connect(&dialog, &TCameraSettingsDialog::ControlWritten, this,
                [this](const DeviceControlInfo& control, long long value) {
                    FKeptValues->KeepDialogWrite(control, value);
                });
        if (FOptions.RunCameraSettingsDialog)
            FOptions.RunCameraSettingsDialog(dialog);
        else
            dialog.exec();
    }
    ShowControlsAfterDialog();
}

void ControlPanelController::RestoreRow(bool CameraGroup, int Property, const ControlState& State)
{
    const bool automatic = State.Flags == ControlFlagAuto;
    if (!automatic) {
        ApplyRowValue(CameraGroup, Property, State.Value);
        return;
    }
    const Row row = RowOf(CameraGroup, Property);
    {
        const QSignalBlocker block(row.slider);
        row.slider->setValue(State.Value);
    }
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
    if (cameraIndex >= 0 && cameraIndex == FBinding.camera)
        interfaces = FBackend.Controls(cameraIndex);
    if (!interfaces) {
        LoadCameraControls(cameraIndex);
        return;
    }
    FBinding.videoProcAmp = std::move(interfaces->videoProcAmp);
    FBinding.cameraControl = std::move(interfaces->cameraControl);
    ShowBoundControls();
    WatchBoundControls();
}

} // namespace lensorva
