// The window's remote-control entry, kept for callers of the window.
#include "app/Unit1.h"

#include "app/feature_logs.h"
#include "app/measure_target.h"
#include "app/readback_target.h"
#include "app/remote_target_facade.h"
#include "app/window_raise_target.h"
#include "camera/camera_combo_box.h"
#include "camera/capture_controller.h"
#include "camera/control_panel_controller.h"
#include "camera/format_list_box.h"
#include "camera/frame_rate_controller.h"
#include "ipc/remote_control.h"
#include "ipc/remote_measure.h"
#include "ipc/remote_readback.h"
#include "processing/frame_loop.h"

namespace lensorva {

void TForm1::CreateRemoteControl()
{
    FRemoteTarget = std::make_unique<WindowRemoteTarget>(*lbDetail, *FCaptureCtl, *FControlPanel, *FFrameLoop);
    FRemote = std::make_unique<RemoteControl>(*FRemoteTarget, FLogs->ipc, RemoteOptionsFor(FOptions), this);
    FRemoteTarget->SetFrameRates(*FFrameRates);
    FReadbackTarget = std::make_unique<WindowReadbackTarget>(*FBackend, *cbCamera, *FControlPanel);
    AddReadbackCommands(*FRemote, *FReadbackTarget);
    AddMeasureCommands(*FRemote, std::make_shared<WindowMeasureTarget>(*FMeasurements, *FControlPanel, *FRemoteTarget),
                       FLogs->ipc);
    FRaiseTarget = std::make_unique<WindowRaiseTarget>(*this);
    AddWindowCommands(*FRemote, *FRaiseTarget, FLogs->ipc);
}

void TForm1::HandleIPCCommand(const TJsonValue& Req, TJsonResponse& Res)
{
    FRemote->HandleIPCCommand(Req, Res);
}

} // namespace lensorva
