// The camera and format lists and hot-plug: the window's entries into their controller.
#include "app/Unit1.h"

#include "app/feature_logs.h"
#include "camera/camera_controller.h"
#include "camera/capture_controller.h"
#include "camera/control_panel_controller.h"
#include "camera/format_list_box.h"

namespace lensorva {

void TForm1::CreateCameraController()
{
    CameraHooks hooks;
    hooks.capturing = [this] { return FCaptureCtl->Capturing(); };
    hooks.stopCapture = [this] { btnStopClick(nullptr); };
    hooks.startCapture = [this] { Action_StartExecute(lbDetail); };
    hooks.loadCameraControls = [this](int cameraIndex) { LoadCameraControls(cameraIndex); };
    hooks.boundCameraId = [this] { return FControlPanel->BoundCameraId(); };
    hooks.cameraMoved = [this](int cameraIndex) { FControlPanel->CameraMoved(cameraIndex); };
    hooks.startWithSavedResolution = [this] { StartWithSavedResolution(); };
    hooks.loadSettings = [this] { LoadSettings(); };
    const CameraDelays delays{FOptions.CameraSwitchDelayMs, FOptions.ArrivalRescanDelayMs};
    FCameraCtl = std::make_unique<CameraController>(*FBackend, FLogs->camera, *cbCamera, *lbDetail, delays, std::move(hooks),
                                                    this);
}

void TForm1::EnumerateCameras() { FCameraCtl->EnumerateCameras(); }
void TForm1::Action_EnumExecute(QObject*) { FCameraCtl->Action_EnumExecute(); }
void TForm1::Device2Click(QObject*) { FCameraCtl->Action_EnumExecute(); }
void TForm1::cbCameraChange(QObject*) { FCameraCtl->cbCameraChange(); }
void TForm1::ListCameraFormats(int Index) { FCameraCtl->ListCameraFormats(Index); }
void TForm1::lbDetailDblClick(QObject*) { FCameraCtl->lbDetailDblClick(); }
void TForm1::lbDetailKeyUp(QObject*, int Key, Qt::KeyboardModifiers) { FCameraCtl->lbDetailKeyUp(Key); }

void TForm1::RegisterUSBNotification() { FCameraCtl->RegisterUSBNotification(); }
void TForm1::WMDeviceChange(unsigned EventCode) { FCameraCtl->WMDeviceChange(EventCode); }
void TForm1::RescanAfterArrival() { FCameraCtl->RescanAfterArrival(); }

} // namespace lensorva
