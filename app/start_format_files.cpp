// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/start_format_files.h"

#include "app/settings_paths.h"
#include "platform/ini_file.h"
#include "platform/program_paths.h"

namespace lensorva {

QStringList StartFormatFiles(const TForm1Options& options)
{
    // An installed program's own folder is not the user's to write; a system-wide file
    // serves every user of the machine.
    const QString executable = ExecutablePath(options);
    QStringList files{UserPerCameraFileFor(SettingsFilePath(options), executable)};
    for (const QString& folder : options.SystemConfigFolders.value_or(SystemConfigFolders()))
        files << SystemPerCameraFileFor(folder, executable);
    files << PerCameraFilePath(options);
    return files;
}

int StartFormatFor(const QStringList& files, const QString& camera)
{
    static const QString kResolutionIdx = QStringLiteral("ResolutionIdx");
    for (const QString& file : files) {
        const IniFile ini = IniFile::Load(file).value_or(IniFile{});
        if (ini.Value(camera, kResolutionIdx))
            return ini.ReadInteger(camera, kResolutionIdx, -1);
    }
    return -1;
}

} // namespace lensorva
