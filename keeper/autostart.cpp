// SPDX-License-Identifier: GPL-3.0-or-later
#include "keeper/autostart.h"

#include <QDir>
#include <QStandardPaths>

#include <algorithm>

namespace lensorva {

namespace {

// An Exec argument: plain when it needs no quoting, else in double quotes with ", `, $
// and \ escaped by a backslash.
QString ExecArgument(const QString& argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`=%");
    if (!argument.isEmpty() &&
        std::none_of(argument.begin(), argument.end(), [](QChar c) { return reserved.contains(c); }))
        return argument;
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    // A literal percent sign is doubled inside Exec, quoted or not.
    quoted.replace(u'%', QStringLiteral("%%"));
    return quoted + u'"';
}

} // namespace

QString KeeperAutostartEntry(const QString& program)
{
    // The string-type escapes of a desktop entry come on top of Exec's own quoting.
    QString exec = ExecArgument(program) + QStringLiteral(" --keeper");
    exec.replace(u'\\', QStringLiteral("\\\\"));
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Lensorva Keeper\n"
                          "Comment=Writes and holds the kept control values of the cameras\n"
                          "Exec=%1\n"
                          "Icon=lensorva\n"
                          "Terminal=false\n"
                          "NoDisplay=true\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(exec);
}

QString KeeperAutostartPath(const QString& folder)
{
    const QString base = folder.isEmpty()
                             ? QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                                   .filePath(QStringLiteral("autostart"))
                             : folder;
    return QDir(base).filePath(QString::fromLatin1(kKeeperAutostartName));
}

} // namespace lensorva
