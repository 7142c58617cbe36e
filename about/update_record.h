// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace lensorva {

// The three members of the online version record that the program reads.
struct UpdateRecord {
    QString FileName; // "file_name"
    QString Version;  // "version"
    QString Website;  // "website"
};

// The record is small: a larger answer is refused as it arrives.
constexpr qint64 kMaxRecordBytes = 1 << 20;
// Each member's text is short; a longer one makes the record unusable.
constexpr qsizetype kMaxRecordTextBytes = 4096;

// The record's file as text: a UTF-8 or UTF-16 byte-order mark selects the encoding,
// otherwise UTF-8 (the system's encoding here).
QString DecodeRecordText(const QByteArray& bytes);

// The record when `bytes` hold a JSON object with all three members; each member's
// value as text (strings unchanged, numbers as written, true/false/null as words,
// objects and arrays empty). nullopt otherwise, also when a member's text takes
// more than kMaxRecordTextBytes in UTF-8.
std::optional<UpdateRecord> ParseUpdateRecord(const QByteArray& bytes);

// The update folder of a program: the server's base address + "NAS_file_Share/" +
// the short name + "/" (nothing is escaped).
QString UpdateBaseUrlFor(const QString& baseUrl, const QString& appShortName);

// The record's address with its cache-busting number.
QString RecordUrl(const QString& updateBaseUrl, const QString& indexFileName, qint64 cacheBuster);

// The local wall-clock time as whole seconds since 1970-01-01 00:00, without any
// time-zone conversion: changes every second so caches never answer with an old record.
qint64 LocalWallClockSeconds(const QDateTime& now);

// d of the version comparison: at the first differing code unit, local minus online;
// when one text begins the other, the difference of their lengths; 0 when equal.
int VersionDifference(const QString& localVersion, const QString& onlineVersion);

// Caption of the update button for a comparison result.
QString DownloadCaption(int difference, const QString& onlineVersion);

} // namespace lensorva
