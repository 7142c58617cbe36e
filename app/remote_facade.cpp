// The window's remote-control entry, kept for callers of the window.
#include "app/Unit1.h"

#include "app/remote_target_facade.h"
#include "camera/capture_controller.h"
#include "camera/control_panel_controller.h"
#include "camera/format_list_box.h"
#include "ipc/remote_control.h"
#include "app/window_raise_target.h"
#include "processing/frame_loop.h"

namespace lensorva {

void TForm1::CreateRemoteControl()
{
    FRemoteTarget = std::make_unique<WindowRemoteTarget>(*lbDetail, *FCaptureCtl, *FControlPanel, *FFrameLoop);
    FRemote = std::make_unique<RemoteControl>(*FRemoteTarget, *this, RemoteOptionsFor(FOptions), this);
    FRaiseTarget = std::make_unique<WindowRaiseTarget>(*this);
    AddWindowCommands(*FRemote, *FRaiseTarget, *this);
}

void TForm1::HandleIPCCommand(const TJsonValue& Req, TJsonResponse& Res)
{
    FRemote->HandleIPCCommand(Req, Res);
}

} // namespace lensorva
