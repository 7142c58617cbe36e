// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/form_options.h"

#include <QString>
#include <QStringList>

namespace lensorva {

// The per-camera start-format files in the order they are asked: the user's own
// ($XDG_CONFIG_HOME/<program>/<program>.ini), then the system's in each folder of
// $XDG_CONFIG_DIRS (/etc/xdg/<program>/<program>.ini), then the one beside the executable.
QStringList StartFormatFiles(const TForm1Options& options);

// The format position the first file naming `camera` gives it; -1 when none names it
// (or the one that does gives no number). Missing or unreadable files name nothing.
int StartFormatFor(const QStringList& files, const QString& camera);

} // namespace lensorva
