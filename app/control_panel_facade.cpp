// SPDX-License-Identifier: GPL-3.0-or-later
// The control panel's and the preset's entries of the window, handed to their controllers.
#include "app/Unit1.h"

#include "app/wiring.h"
#include "camera/control_panel_controller.h"
#include "camera/preset_controller.h"

namespace lensorva {

// Hands the camera index to the control panel controller held in FControllers.
void TForm1::LoadCameraControls(int CameraIndex)
{
    FControllers->ControlPanel().LoadCameraControls(CameraIndex);
}

// Property, Value and Auto pass through unchanged to the control panel controller.
void TForm1::SetVideoProcAmpValue(int Property, int Value, bool Auto)
{
    FControllers->ControlPanel().SetVideoProcAmpValue(Property, Value, Auto);
}

void TForm1::SetCameraControlValue(int Property, int Value, bool Auto)
{
    FControllers->ControlPanel().SetCameraControlValue(Property, Value, Auto);
}

void TForm1::Action_Reset_to_DefaultExecute(QObject*)
{
    FControllers->ControlPanel().ResetToDefault();
}

// The action's name differs from the controller's method, ShowSettingsDialog, which this calls.
void TForm1::Action_ShowNativePropertyDialogExecute(QObject*)
{
    FControllers->ControlPanel().ShowSettingsDialog();
}

// Unlike the other entries here, this one goes to the preset controller, not the control panel.
void TForm1::Action_One_click_PimpleExecute(QObject*)
{
    FControllers->Preset().Run();
}

} // namespace lensorva
