// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/snapshot_name.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace lensorva {

QString SnapshotFolder(const QString& picturesFolder)
{
    // The snapshot folder is the "Lensorva" subfolder of `picturesFolder`.
    return QDir(picturesFolder).filePath(QStringLiteral("Lensorva"));
}

namespace {

QString UserFolder(const char* variable, QStandardPaths::StandardLocation location)
{
    // A set, non-empty XDG variable wins over Qt's location.
    const QString fromEnvironment = qEnvironmentVariable(variable);
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString desktop = QStandardPaths::writableLocation(location);
    // No writable standard location falls back to the home folder.
    return desktop.isEmpty() ? QDir::homePath() : desktop;
}

} // namespace

QString PicturesFolder()
{
    return UserFolder("XDG_PICTURES_DIR", QStandardPaths::PicturesLocation);
}

QString VideosFolder()
{
    return UserFolder("XDG_VIDEOS_DIR", QStandardPaths::MoviesLocation);
}

QString SnapshotFileName(const QString& camera, const QDateTime& time)
{
    // " Cam/1 " becomes "Cam-1"; a blank name, "." or ".." becomes "Snapshot".
    QString name = camera.trimmed();
    name.replace(u'/', u'-');
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("Snapshot");
    // The time uses hyphens instead of colons, and each part is separated by a space.
    return name + time.toString(QStringLiteral(" yyyy-MM-dd hh-mm-ss")) + QStringLiteral(".png");
}

QString WithFilterExtension(const QString& name, const QString& filter)
{
    if (!QFileInfo(name).suffix().isEmpty())
        return name;
    // Takes the first "*.ext" only: "All (*.png *.jpg …)" gives ".png".
    static const QRegularExpression firstPattern(QStringLiteral(R"(\*\.(\w+))"));
    const QRegularExpressionMatch match = firstPattern.match(filter);
    return match.hasMatch() ? name + u'.' + match.captured(1) : name;
}

QString ShortPath(const QString& path, const QString& home)
{
    const QString cleanHome = QDir::cleanPath(home);
    // The trailing "/" keeps "/home/u2/x" from matching home "/home/u"; "/home/u/P/x.png" becomes
    // "~/P/x.png". A home of "/" is skipped.
    if (!cleanHome.isEmpty() && cleanHome != QLatin1String("/") && path.startsWith(cleanHome + u'/'))
        return u'~' + path.mid(cleanHome.size());
    return path;
}

} // namespace lensorva
