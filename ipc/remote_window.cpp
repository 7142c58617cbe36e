// SPDX-License-Identifier: GPL-3.0-or-later
#include "ipc/remote_window.h"

#include "ipc/remote_control.h"
#include "platform/json_writer.h"
#include "platform/log_sink.h"

namespace lensorva {

void AddWindowCommands(RemoteControl& remote, IWindowTarget& target, ILogSink& log)
{
    // Request members are ignored. The window is raised first, then the log line is added and the
    // OK status is written.
    remote.AddCommand(QStringLiteral("RAISE"), [&target, &log](RemoteCommandContext& context) {
        target.RaiseWindow();
        log.AddLog(QStringLiteral("Window raised"));
        context.response.AddPair(QStringLiteral("Status"), QStringLiteral("OK: Window raised"));
    });
}

} // namespace lensorva
