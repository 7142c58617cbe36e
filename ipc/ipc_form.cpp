// The remote-control server of the window.
#include "app/Unit1.h"

#include "ipc/ipc_server.h"

namespace lensorva {

void TForm1::StartPipeServer()
{
    if (!FOptions.StartPipeServer)
        return;
    TIPCServerOptions options;
    options.Folder = FOptions.PipeFolder;
    options.ClientTimeoutMs = FOptions.PipeClientTimeoutMs;
    options.RetryDelayMs = FOptions.PipeRetryDelayMs;
    FPipeServer = std::make_shared<TIPCSrvThread>(
        FOptions.PipeName, [this](const TJsonValue& Req, TJsonResponse& Res) { HandleIPCCommand(Req, Res); },
        [this](const QString& Msg) { AddLog(Msg); }, this, std::move(options));
}

void TForm1::StopPipeServer()
{
    // Stopped with the window (not left to the end of the process), so no request is
    // ever handed to a window that is gone.
    if (FPipeServer)
        FPipeServer->Terminate();
    FPipeServer.reset();
}

} // namespace lensorva
