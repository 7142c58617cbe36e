// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ipc/ipc_server.h"
#include "ipc/json_flatten.h"
#include "ipc/remote_command.h"

#include <QObject>
#include <QString>

#include <map>

#include <cstdint>
#include <memory>

namespace lensorva {

class ILogSink;
class IRemoteTarget;

struct RemoteControlOptions {
    // Serve the local socket (tests that call the handler directly leave it off).
    bool StartServer = true;
    QString PipeName = QStringLiteral("CameraControl_IPC_Server");
    TIPCServerOptions Server;
};

// The remote control: serves the local socket and executes each request on the GUI
// thread against its target, logging each step and answering with "Status" pairs.
class RemoteControl : public QObject {
    Q_OBJECT
public:
    RemoteControl(IRemoteTarget& target, ILogSink& log, RemoteControlOptions options, QObject* parent = nullptr);
    ~RemoteControl() override;

    // Starts the server (when the options ask for it) and logs that it was set up.
    void Start();
    // Ends a wait in progress and the server; requests executed afterwards wait no more.
    void Stop();

    // Executes one request (GUI thread); throws to end it with an error.
    void HandleIPCCommand(const TJsonValue& Req, TJsonResponse& Res);

    // Adds a command run for each `"command": "<name>"` member (the name as written, case
    // included), among the request's other commands in their order; it replaces a command
    // of that name added before. The commands on the target (COPY, SAVE_PROFILE,
    // LOAD_PROFILE, RESET_DEFAULT) are added by the constructor.
    void AddCommand(const QString& name, RemoteCommand command);

private:
    void SelectResolution(const TJsonValue& Req);
    // "FrameRate": a number; adds the rate taken to `applied`.
    void SelectFrameRate(const TJsonValue& Req, TJsonValue& applied);
    // What the device holds for each control a value or auto member wrote; true when
    // they were meant for a camera that has gone (nothing is read back then).
    bool ReadBackWrittenValues(const TJsonArrayResult& list, TJsonValue& applied);
    void ListMembers(const TJsonArrayResult& list);
    void WriteControlValues(const TJsonArrayResult& list);
    void WriteAutoModes(const TJsonArrayResult& list);
    void RunRemainingCommands(const TJsonValue& Req, const TJsonArrayResult& list, TJsonResponse& Res);
    // One `"command"` member; a name no command has answers an error status.
    void RunCommand(const QString& name, const TJsonValue& Req, const TJsonArrayResult& list, TJsonResponse& Res);
    // Frames, repaints and the operator go on meanwhile; stopping, or a client that has
    // hung up, ends the wait.
    void Wait(uint64_t milliseconds);

    IRemoteTarget& FTarget;
    ILogSink& FLog;
    RemoteControlOptions FOptions;
    bool FStopped = false;
    std::unique_ptr<TIPCSrvThread> FPipeServer;
    std::map<QString, RemoteCommand> FCommands;
};

} // namespace lensorva
