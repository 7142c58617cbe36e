// SPDX-License-Identifier: GPL-3.0-or-later
// The window's remote-control entry, kept for callers of the window.
#include "app/Unit1.h"

#include "app/wiring.h"
#include "ipc/remote_control.h"

namespace lensorva {

void TForm1::HandleIPCCommand(const TJsonValue& Req, TJsonResponse& Res)
{
    FControllers->Remote().HandleIPCCommand(Req, Res);
}

} // namespace lensorva
