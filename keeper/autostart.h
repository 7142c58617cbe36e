// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace lensorva {

// The XDG autostart entry that starts the background keeper with the session.
inline constexpr const char* kKeeperAutostartName = "io.github.lensorva.Keeper.desktop";

// The entry's text: it runs `program --keeper` (the path quoted as desktop entries quote).
QString KeeperAutostartEntry(const QString& program);

// $XDG_CONFIG_HOME/autostart (default ~/.config/autostart) when `folder` is empty.
QString KeeperAutostartPath(const QString& folder);

} // namespace lensorva
