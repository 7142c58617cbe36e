// The control panel's part of the window: its controller and preset, wired to the
// other features through the window's own handlers, and the handlers that forward to them.
#include "app/Unit1.h"

#include "app/feature_logs.h"
#include "app/status_bar.h"
#include "camera/camera_combo_box.h"
#include "camera/control_panel_controller.h"
#include "camera/format_list_box.h"
#include "camera/preset.h"
#include "camera/preset_controller.h"

#include <QAction>
#include <QLabel>
#include <QToolButton>

namespace lensorva {

void TForm1::CreateControlPanel()
{
    ControlPanelOptions options;
    options.RunCameraSettingsDialog = FOptions.RunCameraSettingsDialog;
    options.KeptValues.ConfigFolder = FOptions.ConfigFolder;
    options.KeptValues.ExecutablePath = FOptions.ExecutablePath;
    options.KeptValues.ChooseControlValuesFile = FOptions.ChooseControlValuesFile;
    options.KeptValues.ControlValuesSaveDelayMs = FOptions.ControlValuesSaveDelayMs;
    ControlPanelHooks hooks;
    hooks.selectedCamera = [this] { return cbCamera->currentIndex(); };
    hooks.cameraCount = [this] { return cbCamera->count(); };
    hooks.cameraName = [this](int index) { return cbCamera->itemText(index); };
    FControlPanel = std::make_unique<ControlPanelController>(
        *FBackend, FLogs->camera, *StatusBar1, *lbParams,
        ControlValueItems{KeepControlValues1, ExportControlValues1, ImportControlValues1}, std::move(options),
        std::move(hooks), *this);
    FControlPanel->BuildRows(*pnlSide, *Label1, *Label2);
    BitBtn_Pin->setGeometry(Label2->x(), Label2->y() - 50, 34, 34);

    PresetHooks preset;
    preset.findCamera = [this](const QString& name) { return IndexOfEntry(*cbCamera, name); };
    preset.selectedCamera = [this] { return cbCamera->currentIndex(); };
    preset.switchCamera = [this](int index) {
        cbCamera->setCurrentIndex(index);
        cbCameraChange(cbCamera);
    };
    preset.findFormat = [this](const QString& item) { return IndexOfEntry(*lbDetail, item); };
    preset.startFormat = [this](int index) {
        lbDetail->SetItemIndex(index);
        lbDetailDblClick(lbDetail);
    };
    preset.normalView = [this] {
        Normal1Click(Normal1);
        NormalColor1->setChecked(true);
        NormalColor1Click(NormalColor1);
    };
    preset.mirrorView = [this] { Normal1Click(Mirror1); };
    preset.pause = FOptions.Pause;
    FPreset = std::make_unique<PresetController>(*N7, *FControlPanel, FLogs->camera, std::move(preset), this);
}

void TForm1::LoadCameraControls(int CameraIndex)
{
    FControlPanel->LoadCameraControls(CameraIndex);
}

void TForm1::SetVideoProcAmpValue(int Property, int Value, bool Auto)
{
    FControlPanel->SetVideoProcAmpValue(Property, Value, Auto);
}

void TForm1::SetCameraControlValue(int Property, int Value, bool Auto)
{
    FControlPanel->SetCameraControlValue(Property, Value, Auto);
}

void TForm1::VideoProcAmpTrackBarChange(QObject* Sender)
{
    FControlPanel->VideoProcAmpTrackBarChange(Sender);
}

void TForm1::CameraControlTrackBarChange(QObject* Sender)
{
    FControlPanel->CameraControlTrackBarChange(Sender);
}

void TForm1::VideoProcAmpAutoClick(QObject* Sender)
{
    FControlPanel->VideoProcAmpAutoClick(Sender);
}

void TForm1::CameraControlAutoClick(QObject* Sender)
{
    FControlPanel->CameraControlAutoClick(Sender);
}

void TForm1::Action_Reset_to_DefaultExecute(QObject*)
{
    FControlPanel->ResetToDefault();
}

void TForm1::Action_ShowNativePropertyDialogExecute(QObject*)
{
    FControlPanel->ShowSettingsDialog();
}

void TForm1::Action_One_click_PimpleExecute(QObject*)
{
    FPreset->Run();
}

} // namespace lensorva
