// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/update_record.h"

#include "platform/json_reader.h"
#include "platform/json_text.h"

#include <QStringDecoder>

namespace lensorva {

// encodingForData reports an encoding only when it finds a byte-order mark. Without one the bytes
// are read as UTF-8, so UTF-16 text without a mark decodes wrongly.
QString DecodeRecordText(const QByteArray& bytes)
{
    const auto encoding = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    QString text = decoder.decode(bytes);
    // The decoder keeps a byte-order mark as U+FEFF; it is not part of the text.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

std::optional<UpdateRecord> ParseUpdateRecord(const QByteArray& bytes)
{
    // ParseJson takes bytes, so the decoded text is encoded again as UTF-8, whatever encoding the
    // file used.
    const QByteArray utf8 = DecodeRecordText(bytes).toUtf8();
    const auto value = ParseJson(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
    if (!value || !value->IsObject())
        return std::nullopt;
    const TJsonValue* fileName = value->Find("file_name");
    const TJsonValue* version = value->Find("version");
    const TJsonValue* website = value->Find("website");
    if (!fileName || !version || !website)
        return std::nullopt;
    UpdateRecord record{FlattenedValueText(*fileName), FlattenedValueText(*version), FlattenedValueText(*website)};
    // The limit counts UTF-8 bytes, not characters. For example, 2000 CJK characters take 6000
    // bytes and make the record unusable.
    for (const QString* text : {&record.FileName, &record.Version, &record.Website})
        if (text->toUtf8().size() > kMaxRecordTextBytes)
            return std::nullopt;
    return record;
}

QString UpdateBaseUrlFor(const QString& baseUrl, const QString& appShortName)
{
    return baseUrl + QStringLiteral("NAS_file_Share/") + appShortName + QStringLiteral("/");
}

QString RecordUrl(const QString& updateBaseUrl, const QString& indexFileName, qint64 cacheBuster)
{
    return updateBaseUrl + indexFileName + QStringLiteral("?cb=") + QString::number(cacheBuster);
}

// The UTC offset is added to the epoch seconds. At UTC+8, for example, the number is 28800 higher
// than the true epoch count.
qint64 LocalWallClockSeconds(const QDateTime& now)
{
    const QDateTime local = now.toLocalTime();
    return local.toSecsSinceEpoch() + local.offsetFromUtc();
}

// For example, local "1.2.10" and online "1.2.9" first differ at index 4: '1' (0x31) minus '9'
// (0x39) gives -8. Local "1.2" and online "1.2.1" give 3 - 5 = -2.
int VersionDifference(const QString& localVersion, const QString& onlineVersion)
{
    const qsizetype common = std::min(localVersion.size(), onlineVersion.size());
    for (qsizetype i = 0; i < common; ++i)
        if (localVersion[i] != onlineVersion[i])
            return static_cast<int>(localVersion[i].unicode()) - static_cast<int>(onlineVersion[i].unicode());
    return static_cast<int>(localVersion.size() - onlineVersion.size());
}

// 0 means equal, and 1 to 9999 means the local version sorts higher. Any other value, negative or
// above 9999, gives "Newer".
QString DownloadCaption(int difference, const QString& onlineVersion)
{
    if (difference == 0)
        return QStringLiteral("Up-to-date (") + onlineVersion + QStringLiteral(")");
    if (difference >= 1 && difference <= 9999)
        return QStringLiteral("Older ") + onlineVersion;
    return QStringLiteral("Newer ") + onlineVersion;
}

} // namespace lensorva
