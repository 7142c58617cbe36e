#include "app/settings_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace lensorva {

QString ExecutablePath(const TForm1Options& options)
{
    return options.ExecutablePath.isEmpty() ? QCoreApplication::applicationFilePath() : options.ExecutablePath;
}

QString SettingsFilePath(const TForm1Options& options)
{
    // $XDG_CONFIG_HOME, or ~/.config when it is not set.
    const QString configFolder = options.ConfigFolder.isEmpty()
                                     ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                                     : options.ConfigFolder;
    const QString programName = QFileInfo(ExecutablePath(options)).fileName();
    return QDir(configFolder).filePath(programName + QStringLiteral("/Settings.ini"));
}

QString ControlValuesFolder(const TForm1Options& options)
{
    return QFileInfo(SettingsFilePath(options)).dir().filePath(QStringLiteral("cameras"));
}

QString PerCameraFilePath(const TForm1Options& options)
{
    return ExecutablePath(options) + QStringLiteral(".ini");
}

} // namespace lensorva
