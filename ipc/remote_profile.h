// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace lensorva {

class IRemoteTarget;
class RemoteControl;

// The commands on the bound camera's control values as a whole: RESET_DEFAULT (every
// control to its device default), SAVE_PROFILE and LOAD_PROFILE (the values to and from
// the file of the request's first non-empty "profile_path" member, wherever it stands).
void AddProfileCommands(RemoteControl& remote, IRemoteTarget& target);

} // namespace lensorva
