// SPDX-License-Identifier: GPL-3.0-or-later
#include "ipc/remote_profile.h"

#include "ipc/command_text.h"
#include "ipc/remote_control.h"
#include "ipc/remote_target.h"
#include "platform/json_writer.h"

namespace lensorva {

namespace {

// Every command here answers with one pair under this key, holding text that starts with "OK: " on
// success or "Error: " with the target's reason on failure.
const QString kStatus = QStringLiteral("Status");

// The file of the control values commands: the first "profile_path" (any case) that names one.
QString ProfilePath(const TJsonArrayResult& members)
{
    // Scans the request's flat list of key/value members in order. Members whose value is empty
    // are skipped, so a later non-empty one can still be used; with no match the result is an
    // empty path, which is passed on to the target as it is.
    for (const auto& [key, value] : members)
        if (SameText(key, QStringLiteral("profile_path")) && !value.isEmpty())
            return value;
    return {};
}

} // namespace

void AddProfileCommands(RemoteControl& remote, IRemoteTarget& target)
{
    remote.AddCommand(QStringLiteral("SAVE_PROFILE"), [&target](RemoteCommandContext& context) {
        // Declared fresh for each request, so a reason from an earlier failure never carries over
        // into this reply.
        QString error;
        context.response.AddPair(kStatus, target.SaveControlValues(ProfilePath(context.members), error)
                                              ? QStringLiteral("OK: Control values saved")
                                              : QStringLiteral("Error: ") + error);
    });
    remote.AddCommand(QStringLiteral("LOAD_PROFILE"), [&target](RemoteCommandContext& context) {
        QString error;
        context.response.AddPair(kStatus, target.LoadControlValues(ProfilePath(context.members), error)
                                              ? QStringLiteral("OK: Control values loaded")
                                              : QStringLiteral("Error: ") + error);
    });
    // No failure path and no request members are read: the reply is the OK text whenever the
    // handler runs.
    remote.AddCommand(QStringLiteral("RESET_DEFAULT"), [&target](RemoteCommandContext& context) {
        target.ResetToDefaults();
        context.response.AddPair(kStatus, QStringLiteral("OK: Camera values reset to hardware defaults"));
    });
}

} // namespace lensorva
