// The hardware controls of the selected camera and their panel.
#include "app/Unit1.h"

#include "app/status_bar.h"
#include "camera/camera_combo_box.h"
#include "camera/camera_settings_dialog.h"
#include "camera/control_catalogue.h"
#include "camera/control_panel.h"
#include "camera/control_readback.h"
#include "camera/control_track_bar.h"
#include "camera/pause_keeping.h"
#include "platform/device_settings.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QSlider>
#include <QToolButton>

#include <exception>

namespace lensorva {

namespace {

// The status bar panel that shows the last control change or mode switch.
constexpr int kStatusPanel = 2;

// Signals reach the handlers through here: an error becomes a message to the
// operator instead of escaping into Qt's event loop.
template <typename Handler>
void RunGuarded(TForm1& form, Handler&& handler)
{
    // Every exception is caught, std or not, so no handler error leaves the slot.
    try {
        handler();
    } catch (const std::exception& error) {
        form.ShowMessage(QString::fromUtf8(error.what()));
    } catch (...) {
        form.ShowMessage(QStringLiteral("Unknown error"));
    }
}

template <typename Array>
bool IsRow(const Array& rows, int index)
{
    // A negative tag or one past the end is rejected. For example, index 3 with 3 rows gives
    // false.
    return index >= 0 && static_cast<size_t>(index) < rows.size();
}

// The controls listed again after the settings dialog. What the operator set there is
// on the device: the rows show the device's values and modes, read from it, and nothing
// is written (neither defaults nor kept values). A camera that changed meanwhile (a
// re-scan while the dialog was open) is loaded as any newly selected one.
void ShowControlsAfterDialog(TForm1& form, int cameraIndex, int boundCamera)
{
    // The interfaces are reused only when the same camera is still the bound one. Otherwise
    // LoadCameraControls runs, which also restores kept values.
    std::optional<CameraControlInterfaces> interfaces;
    if (cameraIndex >= 0 && cameraIndex == boundCamera)
        interfaces = form.Backend().controls(cameraIndex);
    if (!interfaces) {
        form.LoadCameraControls(cameraIndex);
        return;
    }
    // Rebuilds the list and the rows from ReadControlStates, so each row shows what the device now
    // holds.
    form.lbParams->clear();
    form.FVideoProcAmp = std::move(interfaces->videoProcAmp);
    form.FCameraControl = std::move(interfaces->cameraControl);
    form.lbParams->addItem(ControlListHeader());
    if (const auto group = form.FVideoProcAmp)
        LoadControlGroup(*group, VideoProcAmpNames, form.TrackBars_VideoProcAmp, form.Checkbox_VideoProcAmp,
                         form.lbParams,
                         ReadControlStates(*group, form.TrackBars_VideoProcAmp, form.Checkbox_VideoProcAmp));
    if (const auto group = form.FCameraControl)
        LoadControlGroup(*group, CameraControlNames, form.TrackBars_CameraControl, form.Checkbox_CameraControl,
                         form.lbParams,
                         ReadControlStates(*group, form.TrackBars_CameraControl, form.Checkbox_CameraControl));
}

} // namespace

// Builds one row per property. The slider, box and label arrays are indexed by property number,
// the index the handlers check through IsRow.
void TForm1::BuildControlPanel()
{
    Label1->move(240, 60);
    for (int i = 0; i < VideoProcAmpPropertyCount; ++i) {
        const auto row = CreateControlRow(pnlSide, kVideoProcAmpColumnLeft, i,
                                          QString::fromLatin1(VideoProcAmpNames[static_cast<size_t>(i)]));
        TrackBars_VideoProcAmp[static_cast<size_t>(i)] = row.slider;
        Checkbox_VideoProcAmp[static_cast<size_t>(i)] = row.box;
        Label_VideoProcAmp[static_cast<size_t>(i)] = row.label;
        connect(row.slider, &QSlider::valueChanged, this,
                [this, slider = row.slider] { RunGuarded(*this, [&] { VideoProcAmpTrackBarChange(slider); }); });
        connect(row.box, &QCheckBox::toggled, this,
                [this, box = row.box] { RunGuarded(*this, [&] { VideoProcAmpAutoClick(box); }); });
    }
    Label2->move(530, 60);
    // The pin button sits 50 px above Label2 at the same x, 34 px square.
    BitBtn_Pin->setGeometry(Label2->x(), Label2->y() - 50, 34, 34);
    for (int i = 0; i < CameraControlPropertyCount; ++i) {
        const auto row = CreateControlRow(pnlSide, kCameraControlColumnLeft, i,
                                          QString::fromLatin1(CameraControlNames[static_cast<size_t>(i)]));
        TrackBars_CameraControl[static_cast<size_t>(i)] = row.slider;
        Checkbox_CameraControl[static_cast<size_t>(i)] = row.box;
        Label_CameraControl[static_cast<size_t>(i)] = row.label;
        connect(row.slider, &QSlider::valueChanged, this,
                [this, slider = row.slider] { RunGuarded(*this, [&] { CameraControlTrackBarChange(slider); }); });
        connect(row.box, &QCheckBox::toggled, this,
                [this, box = row.box] { RunGuarded(*this, [&] { CameraControlAutoClick(box); }); });
    }
}

void TForm1::LoadCameraControls(int CameraIndex)
{
    // All state is cleared first, so a failed load leaves no interfaces of the previous camera.
    // With FControlsCamera at -1, KeepControlWrite records nothing.
    lbParams->clear();
    FVideoProcAmp.reset();
    FCameraControl.reset();
    FControlsCamera = -1;
    // A negative index never reaches the backend.
    auto interfaces = CameraIndex < 0 ? std::optional<CameraControlInterfaces>() : FBackend->controls(CameraIndex);
    if (!interfaces) { // no camera, or no such camera (any more)
        RestoreControlValues(-1);
        return;
    }
    // FControlsCamera is set only once the camera's interfaces exist.
    FControlsCamera = CameraIndex;
    FVideoProcAmp = std::move(interfaces->videoProcAmp);
    FCameraControl = std::move(interfaces->cameraControl);
    // Kept values reach the device before the panel is loaded; their rows show what the
    // device then holds (it may have refused one).
    const std::optional<ControlValues> kept = RestoreControlValues(CameraIndex);
    // The loader's own writes (defaults) are not the operator's.
    const PauseKeeping pause(FKeepPaused);
    // The header row goes in before either group's rows.
    lbParams->addItem(ControlListHeader());
    // Local references: the rows' handlers write through the fields while this runs.
    if (const auto group = FVideoProcAmp)
        LoadControlGroup(*group, VideoProcAmpNames, TrackBars_VideoProcAmp, Checkbox_VideoProcAmp, lbParams,
                         kept ? ReadKeptControlStates(*group, kept->videoProcAmp)
                              : std::vector<std::optional<KeptControl>>());
    if (const auto group = FCameraControl)
        LoadControlGroup(*group, CameraControlNames, TrackBars_CameraControl, Checkbox_CameraControl, lbParams,
                         kept ? ReadKeptControlStates(*group, kept->cameraControl)
                              : std::vector<std::optional<KeptControl>>());
}

// A value is kept only when the device accepted the write.
void TForm1::SetVideoProcAmpValue(int Property, int Value, bool Auto)
{
    const int32_t flags = ControlWriteFlags(Auto);
    if (const auto group = FVideoProcAmp; group && group->Set(Property, Value, flags))
        KeepControlWrite(false, Property, Value, Auto);
}

void TForm1::SetCameraControlValue(int Property, int Value, bool Auto)
{
    const int32_t flags = ControlWriteFlags(Auto);
    if (const auto group = FCameraControl; group && group->Set(Property, Value, flags))
        KeepControlWrite(true, Property, Value, Auto);
}

void TForm1::VideoProcAmpTrackBarChange(QObject* Sender)
{
    auto* slider = qobject_cast<QSlider*>(Sender);
    const int index = Tag(Sender);
    if (!slider || !IsRow(TrackBars_VideoProcAmp, index))
        return;
    // A snapped position raises this handler again before this run goes on.
    slider->setValue(SnapToStep(slider->value(), TrackBarStep(slider)));
    // Moving the slider unchecks the row's auto box when IsOwnEnabled holds for it. The toggled
    // signal this raises writes once more through VideoProcAmpAutoClick.
    QCheckBox* box = Checkbox_VideoProcAmp[static_cast<size_t>(index)];
    if (IsOwnEnabled(box))
        box->setChecked(false);
    const QString name = QString::fromLatin1(VideoProcAmpNames[static_cast<size_t>(index)]);
    StatusBar1->setPanelText(kStatusPanel, VideoProcAmpValueStatus(name, slider->value()));
    // The write carries the box's state after any unchecking above.
    SetVideoProcAmpValue(index, slider->value(), box->isChecked());
}

void TForm1::CameraControlTrackBarChange(QObject* Sender)
{
    auto* slider = qobject_cast<QSlider*>(Sender);
    const int index = Tag(Sender);
    if (!slider || !IsRow(TrackBars_CameraControl, index))
        return;
    const QString name = QString::fromLatin1(CameraControlNames[static_cast<size_t>(index)]);
    StatusBar1->setPanelText(kStatusPanel, CameraControlValueStatus(name, slider->value()));
    // A snapped position that differs raises valueChanged again. The nested run writes the snapped
    // value, then this run writes the same value.
    slider->setValue(SnapToStep(slider->value(), TrackBarStep(slider)));
    QCheckBox* box = Checkbox_CameraControl[static_cast<size_t>(index)];
    if (IsOwnEnabled(box))
        box->setChecked(false);
    SetCameraControlValue(index, slider->value(), box->isChecked());
}

// Writes the slider's current value with the new mode, then updates the slider's tooltip to that
// value.
void TForm1::VideoProcAmpAutoClick(QObject* Sender)
{
    auto* box = qobject_cast<QCheckBox*>(Sender);
    const int index = Tag(Sender);
    if (!box || !IsRow(Checkbox_VideoProcAmp, index))
        return;
    const QString name = QString::fromLatin1(VideoProcAmpNames[static_cast<size_t>(index)]);
    StatusBar1->setPanelText(kStatusPanel, AutoModeStatus(name, box->isChecked()));
    QSlider* slider = TrackBars_VideoProcAmp[static_cast<size_t>(index)];
    SetVideoProcAmpValue(index, slider->value(), box->isChecked());
    slider->setToolTip(QString::number(slider->value()));
}

// Writes the slider's current value with the new mode, then updates the slider's tooltip to that
// value.
void TForm1::CameraControlAutoClick(QObject* Sender)
{
    auto* box = qobject_cast<QCheckBox*>(Sender);
    const int index = Tag(Sender);
    if (!box || !IsRow(Checkbox_CameraControl, index))
        return;
    const QString name = QString::fromLatin1(CameraControlNames[static_cast<size_t>(index)]);
    StatusBar1->setPanelText(kStatusPanel, AutoModeStatus(name, box->isChecked()));
    QSlider* slider = TrackBars_CameraControl[static_cast<size_t>(index)];
    SetCameraControlValue(index, slider->value(), box->isChecked());
    slider->setToolTip(QString::number(slider->value()));
}

// The reset's writes run while paused, so they are not recorded. KeepResetValues runs after the
// pause ends, because KeepControlWrite ignores every call while paused.
void TForm1::Action_Reset_to_DefaultExecute(QObject*)
{
    {
        // The steps on the way are not kept, only the end state below.
        const PauseKeeping pause(FKeepPaused);
        if (const auto group = FVideoProcAmp)
            ResetControlGroup(*group, TrackBars_VideoProcAmp, Checkbox_VideoProcAmp);
        if (const auto group = FCameraControl)
            ResetControlGroup(*group, TrackBars_CameraControl, Checkbox_CameraControl);
    }
    KeepResetValues();
    AddLog(QStringLiteral("System: All camera parameters reset to hardware defaults."));
}

void TForm1::Action_ShowNativePropertyDialogExecute(QObject*)
{
    // Without a VideoProcAmp group, no camera's controls are loaded, so no dialog opens.
    if (!FVideoProcAmp)
        return;
    // Bound to the device itself for the dialog's life: a camera plugged in or out
    // meanwhile never receives this one's values.
    const std::unique_ptr<IDeviceSettings> settings = FBackend->openDeviceSettings(FControlsCamera);
    // No settings object and an empty list both end in the same message.
    const std::vector<DeviceControlInfo> controls = settings ? settings->controls() : std::vector<DeviceControlInfo>{};
    if (controls.empty()) {
        ShowMessage(NoPropertyPagesMessage());
        return;
    }
    {
        IDeviceSettings& device = *settings;
        // The dialog reads and writes only through this settings object, captured by reference.
        // Its inner scope closes the dialog before the panel is rebuilt below.
        TCameraSettingsDialog dialog(
            controls, [&device](unsigned id, long long value) { return device.set(id, value); },
            [&device] { return device.controls(); }, this, [&device] { return device.takeChanges(); });
        // Each write the dialog reports goes to KeepDialogWrite. Keeping is not paused here, so
        // these writes are recorded.
        connect(&dialog, &TCameraSettingsDialog::ControlWritten, this,
                [this](const DeviceControlInfo& control, long long value) { KeepDialogWrite(control, value); });
        if (FOptions.RunCameraSettingsDialog)
            FOptions.RunCameraSettingsDialog(dialog);
        else
            dialog.exec();
    }
    // The combo's current index is compared with the bound camera. If the selection changed
    // meanwhile, that camera is loaded afresh.
    ShowControlsAfterDialog(*this, cbCamera->currentIndex(), FControlsCamera);
}

} // namespace lensorva
