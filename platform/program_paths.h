// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace lensorva {

// Where the program's own files are, from plain values so any layer can ask.

// `chosen` when set, else the running executable.
QString ProgramFilePath(const QString& chosen);

// The per-user settings file: `configFolder` (empty: $XDG_CONFIG_HOME, default
// ~/.config), a folder named after the executable (without its extension), then "Settings.ini".
QString SettingsFileFor(const QString& configFolder, const QString& executablePath);

// The folder of the kept control values, one file per camera: "cameras" beside the
// settings file.
QString ControlValuesFolderBeside(const QString& settingsFile);

// The read-only per-camera file: the executable's path followed by ".ini".
QString PerCameraFileFor(const QString& executablePath);

// The user's own per-camera file, beside the settings file: the executable's name
// (without its extension) followed by ".ini".
QString UserPerCameraFileFor(const QString& settingsFile, const QString& executablePath);

// The folders of system-wide configuration in $XDG_CONFIG_DIRS, the most important first
// (relative entries are ignored); /etc/xdg when the variable is unset or empty.
QStringList SystemConfigFolders();

// A system-wide per-camera file: <folder>/<executable's name>/<executable's name>.ini.
QString SystemPerCameraFileFor(const QString& configFolder, const QString& executablePath);

} // namespace lensorva
