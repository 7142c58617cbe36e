// SPDX-License-Identifier: GPL-3.0-or-later
// The request's last pass, in member order: waits, saving the frame, the named commands.
#include "ipc/remote_control.h"

#include "ipc/command_text.h"
#include "ipc/remote_frame.h"
#include "ipc/tick_stopwatch.h"
#include "ipc/value_conversion.h"
#include "platform/json_writer.h"
#include "platform/log_sink.h"
#include "platform/tick_count.h"

#include <QCoreApplication>
#include <QThread>

#include <cmath>
#include <limits>

namespace lensorva {

namespace {

// The wait in whole milliseconds (halves to even); 0 for none.
uint64_t DelayMilliseconds(double seconds)
{
    // For example, 1.25 s gives 1250 and 0.5 s gives 500.
    const double milliseconds = std::nearbyint(seconds * 1000.0);
    // A value at or above 2^64 cannot be cast, so it saturates to the largest uint64_t.
    if (milliseconds >= 0x1p64)
        return std::numeric_limits<uint64_t>::max();
    // Zero and negative delays both mean no wait.
    return milliseconds <= 0 ? 0 : static_cast<uint64_t>(milliseconds);
}

} // namespace

void RemoteControl::RunRemainingCommands(const TJsonValue& Req, const TJsonArrayResult& list, TJsonResponse& Res)
{
    FLog.AppendRawLog(QStringLiteral("process remaining command"));
    QString savePath;
    // Members are handled in request order, so a save_path only applies to "save file" members
    // that come after it; an earlier save then uses the previous path, or an empty one.
    for (const auto& [key, value] : list) {
        if (SameText(key, QStringLiteral("delay_seconds")))
            Wait(DelayMilliseconds(StrToFloat(value)));
        // An empty save_path is ignored, which keeps any earlier path.
        if (SameText(key, QStringLiteral("save_path")) && !value.isEmpty())
            savePath = value;
        if (SameText(key, QStringLiteral("save file")) && SameText(value, QStringLiteral("true"))) {
            SaveShownFrame(FTarget, savePath, Res);
            FLog.AppendRawLog(QStringLiteral("save file:") + value);
        }
        if (SameText(key, QStringLiteral("command")))
            RunCommand(value, Req, list, Res);
    }
}

void RemoteControl::RunCommand(const QString& name, const TJsonValue& Req, const TJsonArrayResult& list,
                               TJsonResponse& Res)
{
    const auto command = FCommands.find(name);
    if (command == FCommands.end()) {
        // A misspelt command must not read as done.
        Res.AddPair(QStringLiteral("Status"), QStringLiteral("Error: unknown command ") + name);
        return;
    }
    // The wait lambda captures this, so the context must not outlive this RemoteControl.
    RemoteCommandContext context{Req, list, Res, [this](uint64_t milliseconds) { Wait(milliseconds); }};
    command->second(context);
}

void RemoteControl::Wait(uint64_t milliseconds)
{
    TTickStopwatch stopwatch(GetTickCount());
    // FPipeServer is null when no server was started; only stopping or the time limit ends the
    // wait then.
    const auto clientGone = [this] { return FPipeServer && FPipeServer->ClientHungUp(); };
    // Each round sleeps 1 ms and then processes events; Stop may run from one of those events and
    // set FStopped, which ends the loop.
    while (!FStopped && !clientGone() && stopwatch.Elapsed(GetTickCount()) < milliseconds) {
        QThread::msleep(1);
        QCoreApplication::processEvents();
    }
}

} // namespace lensorva
