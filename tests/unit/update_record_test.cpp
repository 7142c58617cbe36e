// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/update_record.h"
#include "platform/signature.h"
#include "support/signing_key.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <unistd.h>

namespace lensorva::test {
namespace {

TEST(VersionComparison, DifferenceAndCaptionFollowTheCharacterRule)
{
    const struct {
        const char16_t* local;
        const char16_t* online;
        int difference;
        const char* caption;
    } cases[] = {
        {u"26.04.08.08", u"26.04.08.08", 0, "Up-to-date (26.04.08.08)"},
        {u"26.04.08.08", u"26.04.10.01", -1, "Newer 26.04.10.01"},
        {u"26.04.08.08", u"26.04.08", 3, "Older 26.04.08"},
        {u"26.04.08.08", u"26.4.10.1", -4, "Newer 26.4.10.1"},
        {u"26.04.08.08", u"26.04.07.99", 1, "Older 26.04.07.99"},
        {u"26.04.08.08", u"", 11, "Older "},
        {u"26.04", u"26.04.08.08", -6, "Newer 26.04.08.08"},
        // A first difference 10000 or more code units below the local one counts as newer.
        {u"\u2711", u"\u0001", 10000, "Newer \u0001"},
        {u"\u2710", u"\u0001", 9999, "Older \u0001"},
    };
    for (const auto& c : cases) {
        const QString local = QString::fromUtf16(c.local);
        const QString online = QString::fromUtf16(c.online);
        const int d = VersionDifference(local, online);
        EXPECT_EQ(d, c.difference) << local.toStdString() << " / " << online.toStdString();
        // The caption takes the online text as given, so an empty one leaves "Older " with its
        // trailing space.
        EXPECT_EQ(DownloadCaption(d, online), QString::fromUtf8(c.caption));
    }
}

TEST(UpdateRecord, MembersAreReadAsText)
{
    // Non-string members are still accepted and read as their JSON text. The number keeps its
    // written form "26.040" rather than 26.04, null becomes "null", and a member outside the three
    // is ignored.
    const auto record =
        ParseUpdateRecord(R"({"website": null, "version": 26.040, "file_name": "setup.run", "extra": {"a": 1}})");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->FileName, QStringLiteral("setup.run"));
    EXPECT_EQ(record->Version, QStringLiteral("26.040")); // a number as written
    EXPECT_EQ(record->Website, QStringLiteral("null"));

    // A boolean becomes its text and an empty string stays empty, while an array gives an empty
    // text. The record is still usable because all three members exist.
    const auto odd = ParseUpdateRecord(R"({"file_name": true, "version": "", "website": [1]})");
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->FileName, QStringLiteral("true"));
    EXPECT_EQ(odd->Version, QString());
    EXPECT_EQ(odd->Website, QString());
}

TEST(UpdateRecord, ByteOrderMarksSelectTheEncoding)
{
    // A file name outside ASCII, so each encoding below changes the bytes, not just the mark.
    const QString json = QStringLiteral(R"({"file_name": "新版.run", "version": "01", "website": "w"})");
    QByteArray utf8Bom = QByteArray("\xEF\xBB\xBF") + json.toUtf8();
    QByteArray utf16le("\xFF\xFE");
    for (const QChar c : json)
        utf16le += QByteArray(reinterpret_cast<const char*>(&c), 2);
    // UTF-16BE: after the FE FF mark, each code unit's high byte comes first.
    QByteArray utf16be("\xFE\xFF");
    for (const QChar c : json)
        utf16be += QByteArray() + char(c.unicode() >> 8) + char(c.unicode() & 0xFF);
    // Plain UTF-8 with no mark at all must parse as well.
    for (const QByteArray& bytes : {json.toUtf8(), utf8Bom, utf16le, utf16be}) {
        const auto record = ParseUpdateRecord(bytes);
        ASSERT_TRUE(record) << bytes.toHex().toStdString();
        EXPECT_EQ(record->FileName, QStringLiteral("新版.run"));
    }
}

TEST(UpdateRecord, AnythingButAnObjectWithAllThreeMembersIsRefused)
{
    // Refused cases: empty input, null, arrays, any one of the three members missing, text after
    // the closing brace, and a member name in other letter case.
    for (const char* text :
         {"", "null", "[]", R"(["file_name", "version", "website"])", R"({"file_name": "a", "version": "1"})",
          R"({"file_name": "a", "website": "w"})", R"({"version": "1", "website": "w"})",
          R"({"file_name": "a", "version": "1", "website": "w"} x)",
          R"({"File_Name": "a", "version": "1", "website": "w"})"})
        EXPECT_FALSE(ParseUpdateRecord(QByteArray(text))) << text;
}

TEST(UpdateRecord, AMemberLongerThanItsBoundMakesTheRecordUnusable)
{
    // fits is exactly the bound; over is one byte beyond it.
    const std::string fits(kMaxRecordTextBytes, 'a');
    const std::string over(kMaxRecordTextBytes + 1, 'a');
    // Three bytes in UTF-8 each: the bound counts bytes, not characters.
    std::string wide;
    // Three times (bound/3 + 1) is always one to three bytes past the bound, while the character
    // count stays far below it.
    for (qsizetype i = 0; i < kMaxRecordTextBytes / 3 + 1; ++i)
        wide += "\u4e2d";
    // Values are pasted into the JSON without escaping, so only text free of quotes and
    // backslashes can be used here.
    const auto record = [](const std::string& name, const std::string& version, const std::string& website) {
        return QByteArray::fromStdString(R"({"file_name": ")" + name + R"(", "version": ")" + version +
                                         R"(", "website": ")" + website + R"("})");
    };
    // All three members at the bound at once are accepted: the bound holds for each member on its
    // own.
    EXPECT_TRUE(ParseUpdateRecord(record(fits, fits, fits)));
    EXPECT_FALSE(ParseUpdateRecord(record(over, "1", "w")));
    EXPECT_FALSE(ParseUpdateRecord(record("a", over, "w")));
    EXPECT_FALSE(ParseUpdateRecord(record("a", "1", over)));
    EXPECT_FALSE(ParseUpdateRecord(record("a", "1", wide)));
}

TEST(UpdateRecord, AddressesAndTheCacheBuster)
{
    // With this host, the base is the host followed by NAS_file_Share and the given name, ending
    // in one slash and with no doubled slash.
    const QString base = UpdateBaseUrlFor(QStringLiteral("http://files.example/"), QStringLiteral("lensorva"));
    EXPECT_EQ(base, QStringLiteral("http://files.example/NAS_file_Share/lensorva/"));
    // The record's address gets a cb query holding the given number, so each fetch asks for a
    // distinct address.
    EXPECT_EQ(RecordUrl(base, QStringLiteral("index.json"), 1776000000),
              QStringLiteral("http://files.example/NAS_file_Share/lensorva/index.json?cb=1776000000"));
    // The wall-clock reading, not the UTC instant: 1970-01-01 01:00 at UTC+1 is 3600.
    const QDateTime oneOClock(QDate(1970, 1, 1), QTime(1, 0), QTimeZone(3600));
    const QDateTime local = oneOClock.toLocalTime();
    // The expected value is the same local date and time read as if it were UTC, which holds
    // whatever zone the test machine is in.
    EXPECT_EQ(LocalWallClockSeconds(oneOClock), QDateTime(local.date(), local.time(), Qt::UTC).toSecsSinceEpoch());
}

class SignatureTest : public testing::Test {
protected:
    // Signs the given bytes with the fixture's key and returns the raw signature bytes.
    QByteArray Sign(const std::string& bytes) const { return QByteArray::fromStdString(key.Sign(bytes)); }

    QTemporaryDir dir;
    SigningKey key;
    // Initialised from key, which is declared above it and therefore constructed first; swapping
    // these two members would read an unbuilt key.
    const QString keyHex = QString::fromStdString(key.PublicHex());
};

TEST_F(SignatureTest, OnlyTheSignedBytesUnderTheRightKeyVerify)
{
    const QString file = QString::fromStdString(WriteFile(dir, QStringLiteral("build.run"), "release"));
    const QString empty = QString::fromStdString(WriteFile(dir, QStringLiteral("empty.run"), ""));
    const QByteArray good = Sign("release");
    QByteArray flipped = good;
    // Flipping only the top bit of the first signature byte must already make it invalid.
    flipped[0] = static_cast<char>(flipped[0] ^ 0x80);
    const SigningKey other;

    const struct {
        const char* name;
        QString file;
        QByteArray signature;
        QString key;
        SignatureCheck expected;
    } cases[] = {
        {"good", file, good, keyHex, SignatureCheck::Valid},
        {"key in capitals with blanks", file, good, QStringLiteral(" ") + keyHex.toUpper() + QStringLiteral(" "),
         SignatureCheck::Valid},
        {"empty file signed", empty, Sign(""), keyHex, SignatureCheck::Valid},
        {"flipped bit", file, flipped, keyHex, SignatureCheck::Invalid},
        {"other file", empty, good, keyHex, SignatureCheck::Invalid},
        {"other key", file, good, QString::fromStdString(other.PublicHex()), SignatureCheck::Invalid},
        {"short signature", file, good.left(63), keyHex, SignatureCheck::Invalid},
        {"signature in hex", file, good.toHex(), keyHex, SignatureCheck::Invalid},
        {"no key", file, good, QString(), SignatureCheck::NoKey},
        {"short key", file, good, keyHex.left(62), SignatureCheck::BadKey},
        {"key not hex", file, good, QString(64, u'z'), SignatureCheck::BadKey},
        {"missing file", dir.filePath(QStringLiteral("none")), good, keyHex, SignatureCheck::Unreadable},
    };
    // The key may carry blanks and capitals, and an empty file can be signed. The signature must
    // be the full raw bytes, not hex text or 63 bytes. An empty key gives NoKey, while a short or
    // non-hex one gives BadKey. A file that cannot be read gives Unreadable rather than Invalid.
    for (const auto& c : cases)
        EXPECT_EQ(VerifyDetachedSignature(c.file, c.signature, c.key), c.expected) << c.name;
}

} // namespace
} // namespace lensorva::test
