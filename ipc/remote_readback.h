// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace lensorva {

class IReadbackTarget;
class RemoteControl;

// Adds LIST_CONTROLS, GET_CONTROLS (a "names" array of name fragments) and LIST_CAMERAS,
// which answer with what `target` reads at the moment of the request.
void AddReadbackCommands(RemoteControl& remote, IReadbackTarget& target);

} // namespace lensorva
