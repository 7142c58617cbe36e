// SPDX-License-Identifier: GPL-3.0-or-later
#include "ipc/remote_control.h"

#include "ipc/command_error.h"
#include "ipc/command_text.h"
#include "ipc/remote_frame.h"
#include "ipc/remote_profile.h"
#include "ipc/remote_target.h"
#include "platform/json_build.h"
#include "platform/json_writer.h"
#include "platform/log_sink.h"

#include <QCoreApplication>

namespace lensorva {

namespace {

// A command's answer can be long (every control of a camera): many of them would not fit
// in the one message a response is.
constexpr int kMaxCommandsPerRequest = 16;

int CommandCount(const TJsonValue& Req)
{
    int count = 0;
    for (const TJsonMember& member : Req.members)
        if (SameText(QString::fromStdString(member.name), QStringLiteral("command")))
            ++count;
    return count;
}

} // namespace

RemoteControl::RemoteControl(IRemoteTarget& target, ILogSink& log, RemoteControlOptions options, QObject* parent)
    : QObject(parent), FTarget(target), FLog(log), FOptions(std::move(options))
{
    setObjectName(QStringLiteral("RemoteControl"));
    AddFrameCommands(*this, FTarget, FLog);
    AddProfileCommands(*this, FTarget);
}

RemoteControl::~RemoteControl()
{
    Stop();
}

void RemoteControl::Start()
{
    if (FOptions.StartServer && !FPipeServer) {
        TIPCServerOptions server = FOptions.Server;
        if (!server.GaveUp) {
            // Scripts would wait for a window that never answers: the operator is told once.
            server.GaveUp = [this](const QString& reason) {
                FLog.ShowMessage(tr("The remote control is off: %1.\nRemove it and start Lensorva again.").arg(reason));
            };
        }
        FPipeServer = std::make_unique<TIPCSrvThread>(
            FOptions.PipeName, [this](const TJsonValue& Req, TJsonResponse& Res) { HandleIPCCommand(Req, Res); },
            [this](const QString& Msg) { FLog.AddLog(Msg); }, this, std::move(server));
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
    // Refused before anything is done, so a refused request has changed nothing.
    if (const int commands = CommandCount(Req); commands > kMaxCommandsPerRequest)
        throw TCommandError(
            QStringLiteral("too many commands: %1 (at most %2 per request)").arg(commands).arg(kMaxCommandsPerRequest));
    // The resolution first, wherever it stands: later members may need its frames.
    SelectResolution(Req);
    // The frame rate next: it restarts the capture in the chosen format as well.
    TJsonValue applied = JsonObject();
    SelectFrameRate(Req, applied);

    TJsonArrayResult list;
    FlattenJSONObject(Req, list);
    ListMembers(list);
    WriteControlValues(list);
    WriteAutoModes(list);
    RunRemainingCommands(Req, list, Res);

    // Read back once the whole request acted, so a script sees what the device kept.
    if (ReadBackWrittenValues(list, applied))
        Res.AddPair(QStringLiteral("Status"), QStringLiteral("Error: camera not connected"));
    if (!applied.members.empty())
        Res.AddValue(QStringLiteral("Applied"), applied);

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

void RemoteControl::SelectFrameRate(const TJsonValue& Req, TJsonValue& applied)
{
    const TJsonValue* rate = Req.IsObject() ? Req.Find("FrameRate") : nullptr;
    if (!rate)
        return;
    bool number = false;
    const double framesPerSecond = QString::fromStdString(rate->text).toDouble(&number);
    if (rate->kind != TJsonValue::Kind::Number || !number || !(framesPerSecond > 0))
        throw TCommandError(QStringLiteral("FrameRate must be a positive number"));
    const std::optional<double> taken = FTarget.SelectFrameRate(framesPerSecond);
    FLog.AppendRawLog(QStringLiteral("setting frame rate: ") + QString::fromStdString(rate->text) +
                      QStringLiteral(" -> ") + (taken ? QString::number(*taken) : QStringLiteral("none offered")));
    AddMember(applied, "FrameRate", taken ? JsonNumber(*taken) : JsonNull());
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
