// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace lensorva {

class ILogSink;
class IRemoteTarget;
class RemoteControl;
class TJsonResponse;

// `"command": "COPY"`: the shown frame onto the clipboard, answered "OK: Image copied to
// clipboard" (or "Error: No frame captured to copy").
void AddFrameCommands(RemoteControl& remote, IRemoteTarget& target, ILogSink& log);

// `"save file": "true"`: the shown frame into `path` in the format its extension names,
// answered "OK: Batch process completed" or an error status; throws TCommandError when
// the path names no folder.
void SaveShownFrame(IRemoteTarget& target, const QString& path, TJsonResponse& response);

} // namespace lensorva
