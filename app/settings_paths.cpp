// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings_paths.h"

#include "platform/program_paths.h"

namespace lensorva {

QString ExecutablePath(const TForm1Options& options)
{
    return ProgramFilePath(options.ExecutablePath);
}

QString SettingsFilePath(const TForm1Options& options)
{
    // This builds on ExecutablePath, so an executable path set in the options also moves the
    // settings file's folder.
    return SettingsFileFor(options.ConfigFolder, ExecutablePath(options));
}

QString ControlValuesFolder(const TForm1Options& options)
{
    // The folder follows the settings file, wherever the configuration folder puts it.
    return ControlValuesFolderBeside(SettingsFilePath(options));
}

QString PerCameraFilePath(const TForm1Options& options)
{
    // This depends only on the executable's path, not on the configuration folder.
    return PerCameraFileFor(ExecutablePath(options));
}

} // namespace lensorva
