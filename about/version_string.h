// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>

namespace lensorva {

// The four version parts of a file as digit text ("01020304") and dotted text
// ("01.02.03.04"): each part in decimal, padded on the left to two digits.
// A file without a version note, or one that cannot be read, leaves -1 in each
// part, "00000000" and "?.?.?.?".
void GetFileVersionString(const QString& FileName, int& Major, int& Minor, int& Release, int& Build, QString& DigitText,
                          QString& DottedText);

// The texts of GetFileVersionString for four given parts.
void FormatVersionTexts(int Major, int Minor, int Release, int Build, QString& DigitText, QString& DottedText);

// The executable's file name without its extension ("lensorva" for .../lensorva,
// "tool" for tool.exe). Cutting a fixed four characters, as for ".exe", would
// leave "lens" of a program that has no extension.
QString AppShortNameOf(const QString& executablePath);

// "yyyy/mm/dd" with each "/" replaced by `separator`.
QString ReleaseDateText(const QDate& date, const QString& separator);

// The date separator of the user's locale ("/" when its short date format shows none).
QString LocaleDateSeparator();

// "Ver: " + the dotted version + ", Released on " + the date text.
QString VersionDateLine(const QString& dottedVersion, const QString& dateText);

} // namespace lensorva
