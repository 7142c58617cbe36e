#include "ipc/remote_control.h"

#include "ipc/command_text.h"
#include "ipc/json_writer.h"
#include "ipc/remote_target.h"
#include "platform/log_sink.h"

#include <QCoreApplication>

namespace lensorva {

RemoteControl::RemoteControl(IRemoteTarget& target, ILogSink& log, RemoteControlOptions options, QObject* parent)
    : QObject(parent), FTarget(target), FLog(log), FOptions(std::move(options))
{
    setObjectName(QStringLiteral("RemoteControl"));
}

RemoteControl::~RemoteControl()
{
    Stop();
}

void RemoteControl::Start()
{
    if (FOptions.StartServer && !FPipeServer) {
        FPipeServer = std::make_unique<TIPCSrvThread>(
            FOptions.PipeName, [this](const TJsonValue& Req, TJsonResponse& Res) { HandleIPCCommand(Req, Res); },
            [this](const QString& Msg) { FLog.AddLog(Msg); }, this, FOptions.Server);
    }
    FLog.AppendRawLog(QStringLiteral("System: Pipe Server Initialized: ") + FOptions.PipeName);
}

void RemoteControl::Stop()
{
    // Stopped with the window (not left to the end of the process), so no request is
    // ever handed to a window that is gone.
    FStopped = true;
    if (FPipeServer)
        FPipeServer->Terminate();
    FPipeServer.reset();
}

void RemoteControl::HandleIPCCommand(const TJsonValue& Req, TJsonResponse& Res)
{
    // The resolution first, wherever it stands: later members may need its frames.
    SelectResolution(Req);

    TJsonArrayResult list;
    FlattenJSONObject(QString::fromStdString(WriteJson(Req)), list);
    ListMembers(list);
    WriteControlValues(list);
    WriteAutoModes(list);
    RunRemainingCommands(Req, list, Res);

    // Reached only when nothing above raised an error.
    Res.AddPair(QStringLiteral("Status"), QStringLiteral("OK: Parameters updated"));
}

void RemoteControl::AddCommand(const QString& name, RemoteCommand command)
{
    FCommands[name] = std::move(command);
}

void RemoteControl::SelectResolution(const TJsonValue& Req)
{
    QString resolution;
    if (!TryGetJSONString(Req, QStringLiteral("Resolution"), resolution) || resolution.isEmpty())
        return;
    const QStringList formats = FTarget.FormatItems();
    for (int i = 0; i < formats.size(); ++i) {
        if (!formats[i].contains(resolution, Qt::CaseSensitive))
            continue;
        FTarget.SelectFormat(i);
        FTarget.StopCapture();
        FTarget.StartCapture();
        QCoreApplication::processEvents();
        return;
    }
}

void RemoteControl::ListMembers(const TJsonArrayResult& list)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        FLog.AppendRawLog(QStringLiteral("list array"));
        FLog.AppendRawLog(QStringLiteral("#") + PadLeft(QString::number(i), 2) + QStringLiteral(": ") +
                          PadLeft(list[i][0], 20) + QStringLiteral(" = ") + list[i][1]);
    }
}

} // namespace lensorva
