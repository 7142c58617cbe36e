// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/form_options.h"

#include <QString>

namespace lensorva {

// The program's paths as the window's options choose them (see platform/program_paths.h).

// The program's own file; the options' path when set, else the running executable.
QString ExecutablePath(const TForm1Options& options);

// The per-user settings file: the configuration folder, a folder named after the
// executable, then "Settings.ini".
QString SettingsFilePath(const TForm1Options& options);

// The folder of the kept control values, one file per camera: "cameras" beside the
// settings file.
QString ControlValuesFolder(const TForm1Options& options);

// The read-only per-camera file: the executable's path followed by ".ini".
QString PerCameraFilePath(const TForm1Options& options);

} // namespace lensorva
