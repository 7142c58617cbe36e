// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/program_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace lensorva {

namespace {

// "Viewer" for "/opt/Viewer.exe".
QString ProgramName(const QString& executablePath)
{
    // Only the last extension goes: "/opt/a.b.exe" gives "a.b".
    return QFileInfo(executablePath).completeBaseName();
}

} // namespace

QString ProgramFilePath(const QString& chosen)
{
    // An empty `chosen` counts as not set.
    return chosen.isEmpty() ? QCoreApplication::applicationFilePath() : chosen;
}

QString SettingsFileFor(const QString& configFolder, const QString& executablePath)
{
    // An empty `configFolder` falls back to Qt's generic per-user config location.
    const QString folder =
        configFolder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) : configFolder;
    const QString programName = ProgramName(executablePath);
    // For example "/home/u/.config" and "/opt/Viewer.exe" give
    // "/home/u/.config/Viewer/Settings.ini".
    return QDir(folder).filePath(programName + QStringLiteral("/Settings.ini"));
}

QString ControlValuesFolderBeside(const QString& settingsFile)
{
    // For example ".../Viewer/Settings.ini" gives ".../Viewer/cameras".
    return QFileInfo(settingsFile).dir().filePath(QStringLiteral("cameras"));
}

QString PerCameraFileFor(const QString& executablePath)
{
    // The extension is kept: "/opt/Viewer.exe" gives "/opt/Viewer.exe.ini".
    return executablePath + QStringLiteral(".ini");
}

QString UserPerCameraFileFor(const QString& settingsFile, const QString& executablePath)
{
    // For example ".../Viewer/Settings.ini" and "/opt/Viewer.exe" give ".../Viewer/Viewer.ini".
    return QFileInfo(settingsFile).dir().filePath(ProgramName(executablePath) + QStringLiteral(".ini"));
}

QStringList SystemConfigFolders()
{
    QStringList folders;
    // Empty entries from "::" or a trailing colon are skipped, and the order is kept, so the first
    // entry stays the most important.
    for (const QString& folder : qEnvironmentVariable("XDG_CONFIG_DIRS").split(u':', Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(folder))
            folders << folder;
    // The fallback also applies when every entry was relative.
    return folders.isEmpty() ? QStringList{QStringLiteral("/etc/xdg")} : folders;
}

QString SystemPerCameraFileFor(const QString& configFolder, const QString& executablePath)
{
    const QString programName = ProgramName(executablePath);
    // For example "/etc/xdg" and "/opt/Viewer.exe" give "/etc/xdg/Viewer/Viewer.ini".
    return QDir(configFolder).filePath(programName + u'/' + programName + QStringLiteral(".ini"));
}

} // namespace lensorva
