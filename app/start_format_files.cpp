#include "app/start_format_files.h"

#include "app/settings_paths.h"
#include "platform/ini_file.h"
#include "platform/program_paths.h"

namespace lensorva {

QStringList StartFormatFiles(const TForm1Options& options)
{
    // An installed program's own folder is not the user's to write.
    return {UserPerCameraFileFor(SettingsFilePath(options), ExecutablePath(options)), PerCameraFilePath(options)};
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
