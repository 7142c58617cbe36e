// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/version_string.h"

#include "platform/file_version.h"

#include <QFileInfo>
#include <QLocale>

namespace lensorva {

void FormatVersionTexts(int Major, int Minor, int Release, int Build, QString& DigitText, QString& DottedText)
{
    QStringList padded;
    for (int part : {Major, Minor, Release, Build})
        padded << QStringLiteral("%1").arg(part, 2, 10, QLatin1Char('0'));
    DigitText = padded.join(QString());
    DottedText = padded.join(u'.');
}

void GetFileVersionString(const QString& FileName, int& Major, int& Minor, int& Release, int& Build, QString& DigitText,
                          QString& DottedText)
{
    // The defaults are set first, so the early return on an unreadable file leaves them in place.
    Major = Minor = Release = Build = -1;
    DigitText = QStringLiteral("00000000");
    DottedText = QStringLiteral("?.?.?.?");
    const auto parts = ReadFileVersionNote(FileName);
    if (!parts)
        return;
    Major = (*parts)[0];
    Minor = (*parts)[1];
    Release = (*parts)[2];
    Build = (*parts)[3];
    FormatVersionTexts(Major, Minor, Release, Build, DigitText, DottedText);
}

// dot > 0 keeps a leading-dot name such as ".config" whole. "a.b.c" loses only its last part and
// becomes "a.b".
QString AppShortNameOf(const QString& executablePath)
{
    const QString name = QFileInfo(executablePath).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // A leading dot names a hidden file, not an extension.
    return dot > 0 ? name.left(dot) : name;
}

QString ReleaseDateText(const QDate& date, const QString& separator)
{
    return date.toString(QStringLiteral("yyyy/MM/dd")).replace(u'/', separator);
}

// Takes the first character of the short date format that is not a letter, a space or a quote. For
// example, "dd.MM.yyyy" gives ".".
QString LocaleDateSeparator()
{
    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    for (const QChar c : format)
        if (!c.isLetter() && !c.isSpace() && c != u'\'')
            return QString(c);
    return QStringLiteral("/");
}

QString VersionDateLine(const QString& dottedVersion, const QString& dateText)
{
    return QStringLiteral("Ver: ") + dottedVersion + QStringLiteral(", Released on ") + dateText;
}

} // namespace lensorva
