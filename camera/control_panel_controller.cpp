#include "camera/control_panel_controller.h"

#include "camera/camera_settings_dialog.h"
#include "camera/control_catalogue.h"
#include "camera/control_panel.h"
#include "camera/control_readback.h"
#include "camera/control_track_bar.h"
#include "platform/camera_backend.h"
#include "platform/device_settings.h"
#include "platform/log_sink.h"
#include "platform/reported_errors.h"
#include "platform/status_panels.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QSlider>

namespace lensorva {

namespace {

constexpr int kStatusPanel = 2;
// Where the two columns' "Auto" headers stand, above the boxes.
constexpr QPoint kVideoProcAmpHeaderPos(240, 60);
constexpr QPoint kCameraControlHeaderPos(530, 60);

template <typename Array>
bool IsRow(const Array& rows, int index)
{
    return index >= 0 && static_cast<size_t>(index) < rows.size();
}

} // namespace

ControlPanelController::ControlPanelController(ICameraBackend& backend, ILogSink& log, IStatusPanels& status,
                                               QListWidget& params, ControlValueItems valueItems,
                                               ControlPanelOptions options, ControlPanelHooks hooks,
                                               QWidget& window)
    : QObject(&window), FBackend(backend), FLog(log), FStatus(status), FParams(params), FOptions(std::move(options)),
      FHooks(std::move(hooks)), FWindow(window)
{
    setObjectName(QStringLiteral("ControlPanelController"));
    FKeptValues = std::make_unique<KeptValuesController>(
        FBackend, FLog, FBinding, FRows, valueItems, FOptions.KeptValues,
        KeptValuesHooks{FHooks.cameraCount, FHooks.cameraName}, FWindow, this);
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
                [this, slider = row.slider] {
                    RunReportingErrors(FLog, [&] { VideoProcAmpTrackBarChange(slider); });
                });
        connect(row.box, &QCheckBox::toggled, this,
                [this, box = row.box] {
                    RunReportingErrors(FLog, [&] { VideoProcAmpAutoClick(box); });
                });
    }
    cameraControlHeader.move(kCameraControlHeaderPos);
    for (int i = 0; i < CameraControlPropertyCount; ++i) {
        const auto row = CreateControlRow(&panel, kCameraControlColumnLeft, i,
                                          QString::fromLatin1(CameraControlNames[static_cast<size_t>(i)]));
        FRows.cameraControlSliders[static_cast<size_t>(i)] = row.slider;
        FRows.cameraControlBoxes[static_cast<size_t>(i)] = row.box;
        FRows.cameraControlLabels[static_cast<size_t>(i)] = row.label;
        connect(row.slider, &QSlider::valueChanged, this,
                [this, slider = row.slider] {
                    RunReportingErrors(FLog, [&] { CameraControlTrackBarChange(slider); });
                });
        connect(row.box, &QCheckBox::toggled, this,
                [this, box = row.box] {
                    RunReportingErrors(FLog, [&] { CameraControlAutoClick(box); });
                });
    }
    return FRows;
}

void ControlPanelController::LoadCameraControls(int CameraIndex)
{
    FParams.clear();
    FBinding.videoProcAmp.reset();
    FBinding.cameraControl.reset();
    FBinding.camera = -1;
    auto interfaces = CameraIndex < 0 ? std::optional<CameraControlInterfaces>() : FBackend.controls(CameraIndex);
    if (!interfaces) { // no camera, or no such camera (any more)
        FKeptValues->RestoreControlValues(-1);
        return;
    }
    FBinding.camera = CameraIndex;
    FBinding.videoProcAmp = std::move(interfaces->videoProcAmp);
    FBinding.cameraControl = std::move(interfaces->cameraControl);
    // Kept values reach the device before the panel is loaded; their rows show what the
    // device then holds (it may have refused one).
    const std::optional<ControlValues> kept = FKeptValues->RestoreControlValues(CameraIndex);
    // The loader's own writes (defaults) are not the operator's.
    const PauseKeeping pause = FKeptValues->PauseKeepingWrites();
    FParams.addItem(ControlListHeader());
    // Local references: the rows' handlers write through the binding while this runs.
    if (const auto group = FBinding.videoProcAmp)
        LoadControlGroup(*group, VideoProcAmpNames, FRows.videoProcAmpSliders, FRows.videoProcAmpBoxes, &FParams,
                         kept ? ReadKeptControlStates(*group, kept->videoProcAmp)
                              : std::vector<std::optional<KeptControl>>());
    if (const auto group = FBinding.cameraControl)
        LoadControlGroup(*group, CameraControlNames, FRows.cameraControlSliders, FRows.cameraControlBoxes, &FParams,
                         kept ? ReadKeptControlStates(*group, kept->cameraControl)
                              : std::vector<std::optional<KeptControl>>());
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
    auto* slider = qobject_cast<QSlider*>(Sender);
    const int index = RowTag(Sender);
    if (!slider || !IsRow(FRows.videoProcAmpSliders, index))
        return;
    // A snapped position raises this handler again before this run goes on.
    slider->setValue(SnapToStep(slider->value(), TrackBarStep(slider)));
    QCheckBox* box = FRows.videoProcAmpBoxes[static_cast<size_t>(index)];
    if (IsOwnEnabled(box))
        box->setChecked(false);
    const QString name = QString::fromLatin1(VideoProcAmpNames[static_cast<size_t>(index)]);
    FStatus.setPanelText(kStatusPanel, VideoProcAmpValueStatus(name, slider->value()));
    SetVideoProcAmpValue(index, slider->value(), box->isChecked());
}

void ControlPanelController::CameraControlTrackBarChange(QObject* Sender)
{
    auto* slider = qobject_cast<QSlider*>(Sender);
    const int index = RowTag(Sender);
    if (!slider || !IsRow(FRows.cameraControlSliders, index))
        return;
    const QString name = QString::fromLatin1(CameraControlNames[static_cast<size_t>(index)]);
    FStatus.setPanelText(kStatusPanel, CameraControlValueStatus(name, slider->value()));
    slider->setValue(SnapToStep(slider->value(), TrackBarStep(slider)));
    QCheckBox* box = FRows.cameraControlBoxes[static_cast<size_t>(index)];
    if (IsOwnEnabled(box))
        box->setChecked(false);
    SetCameraControlValue(index, slider->value(), box->isChecked());
}

void ControlPanelController::VideoProcAmpAutoClick(QObject* Sender)
{
    auto* box = qobject_cast<QCheckBox*>(Sender);
    const int index = RowTag(Sender);
    if (!box || !IsRow(FRows.videoProcAmpBoxes, index))
        return;
    const QString name = QString::fromLatin1(VideoProcAmpNames[static_cast<size_t>(index)]);
    FStatus.setPanelText(kStatusPanel, AutoModeStatus(name, box->isChecked()));
    QSlider* slider = FRows.videoProcAmpSliders[static_cast<size_t>(index)];
    SetVideoProcAmpValue(index, slider->value(), box->isChecked());
    slider->setToolTip(QString::number(slider->value()));
}

void ControlPanelController::CameraControlAutoClick(QObject* Sender)
{
    auto* box = qobject_cast<QCheckBox*>(Sender);
    const int index = RowTag(Sender);
    if (!box || !IsRow(FRows.cameraControlBoxes, index))
        return;
    const QString name = QString::fromLatin1(CameraControlNames[static_cast<size_t>(index)]);
    FStatus.setPanelText(kStatusPanel, AutoModeStatus(name, box->isChecked()));
    QSlider* slider = FRows.cameraControlSliders[static_cast<size_t>(index)];
    SetCameraControlValue(index, slider->value(), box->isChecked());
    slider->setToolTip(QString::number(slider->value()));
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
    const std::unique_ptr<IDeviceSettings> settings = FBackend.openDeviceSettings(FBinding.camera);
    const std::vector<DeviceControlInfo> controls = settings ? settings->controls() : std::vector<DeviceControlInfo>{};
    if (controls.empty()) {
        FLog.ShowMessage(NoPropertyPagesMessage());
        return;
    }
    {
        IDeviceSettings& device = *settings;
        TCameraSettingsDialog dialog(
            controls, [&device](unsigned id, long long value) { return device.set(id, value); },
            [&device] { return device.controls(); }, &FWindow, [&device] { return device.takeChanges(); });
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

// The controls listed again after the settings dialog. What the operator set there is
// on the device: the rows show the device's values and modes, read from it, and nothing
// is written (neither defaults nor kept values). A camera that changed meanwhile (a
// re-scan while the dialog was open) is loaded as any newly selected one.
void ControlPanelController::ShowControlsAfterDialog()
{
    const int cameraIndex = FHooks.selectedCamera();
    std::optional<CameraControlInterfaces> interfaces;
    if (cameraIndex >= 0 && cameraIndex == FBinding.camera)
        interfaces = FBackend.controls(cameraIndex);
    if (!interfaces) {
        LoadCameraControls(cameraIndex);
        return;
    }
    FParams.clear();
    FBinding.videoProcAmp = std::move(interfaces->videoProcAmp);
    FBinding.cameraControl = std::move(interfaces->cameraControl);
    FParams.addItem(ControlListHeader());
    if (const auto group = FBinding.videoProcAmp)
        LoadControlGroup(*group, VideoProcAmpNames, FRows.videoProcAmpSliders, FRows.videoProcAmpBoxes, &FParams,
                         ReadControlStates(*group, FRows.videoProcAmpSliders, FRows.videoProcAmpBoxes));
    if (const auto group = FBinding.cameraControl)
        LoadControlGroup(*group, CameraControlNames, FRows.cameraControlSliders, FRows.cameraControlBoxes, &FParams,
                         ReadControlStates(*group, FRows.cameraControlSliders, FRows.cameraControlBoxes));
}

} // namespace lensorva
