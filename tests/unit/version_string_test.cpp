// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/version_string.h"
#include "lensorva_version.h"
#include "platform/file_version.h"
#include "support/test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace lensorva::test {
namespace {

// Each part is padded with zeros to two digits, but a longer part is kept whole, so the digits
// text has no fixed length: 10, 0, 123, 0 gives "10" + "00" + "123" + "00" = "100012300", and the
// dotted text joins the same padded parts with dots.
TEST(VersionTexts, PartsArePaddedToTwoDigitsAndKeepLongerOnes)
{
    const struct {
        int major, minor, release, build;
        const char* digits;
        const char* dotted;
    } cases[] = {
        {1, 2, 3, 4, "01020304", "01.02.03.04"},
        {10, 0, 123, 0, "100012300", "10.00.123.00"},
        {26, 4, 8, 8, "26040808", "26.04.08.08"},
        {65535, 0, 0, 65535, "65535000065535", "65535.00.00.65535"},
    };
    for (const auto& c : cases) {
        QString digits, dotted;
        FormatVersionTexts(c.major, c.minor, c.release, c.build, digits, dotted);
        EXPECT_EQ(digits, QString::fromLatin1(c.digits));
        EXPECT_EQ(dotted, QString::fromLatin1(c.dotted));
    }
}

// The parts are read from the note in the built program and must match the project's version
// macros; the expected texts are then made by FormatVersionTexts from the parts that were read, so
// this test only holds if the padding test above passes.
TEST(VersionTexts, BuiltProgramCarriesTheProjectVersionInItsNote)
{
    int major = 0, minor = 0, release = 0, build = 0;
    QString digits, dotted;
    GetFileVersionString(QStringLiteral(LENSORVA_BINARY_DIR "/lensorva"), major, minor, release, build, digits, dotted);
    EXPECT_EQ(major, LENSORVA_VERSION_MAJOR);
    EXPECT_EQ(minor, LENSORVA_VERSION_MINOR);
    EXPECT_EQ(release, LENSORVA_VERSION_PATCH);
    EXPECT_EQ(build, LENSORVA_VERSION_TWEAK);
    QString expectedDigits, expectedDotted;
    FormatVersionTexts(major, minor, release, build, expectedDigits, expectedDotted);
    EXPECT_EQ(digits, expectedDigits);
    EXPECT_EQ(dotted, expectedDotted);
}

TEST(VersionTexts, FilesWithoutTheNoteGiveTheFallbacks)
{
    QTemporaryDir dir;
    // The first kilobytes of the program: an ELF header whose section table lies past the end.
    QFile program(QStringLiteral(LENSORVA_BINARY_DIR "/lensorva"));
    // ASSERT ends the test here, because without the program's head the cut file cannot be built.
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    const QByteArray head = program.read(4096);
    const QString names[] = {
        QStringLiteral(LENSORVA_BINARY_DIR "/unit_tests"), // an ELF file without the note
        QString::fromStdString(WriteFile(dir, QStringLiteral("text.txt"), "not a program")),
        QString::fromStdString(WriteFile(dir, QStringLiteral("empty"), "")),
        QString::fromStdString(WriteFile(dir, QStringLiteral("cut"), head.toStdString())),
        dir.filePath(QStringLiteral("missing")),
        dir.path(), // a folder
    };
    // Every kind of file here lacks a readable note: a program without it, plain text, an empty
    // file, a truncated head, a missing path and a folder.
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        int major = 0, minor = 0, release = 0, build = 0;
        // The parts start at 0 and the texts at "x", so each check shows that the function writes
        // the fallback itself rather than leaving the caller's value in place.
        QString digits = QStringLiteral("x"), dotted = QStringLiteral("x");
        GetFileVersionString(name, major, minor, release, build, digits, dotted);
        EXPECT_EQ(major, -1);
        EXPECT_EQ(minor, -1);
        EXPECT_EQ(release, -1);
        EXPECT_EQ(build, -1);
        EXPECT_EQ(digits, QStringLiteral("00000000"));
        EXPECT_EQ(dotted, QStringLiteral("?.?.?.?"));
    }
}

// The expected names show that only the last dot's suffix is cut: "lensorva.bin.exe" keeps
// "lensorva.bin", and ".hidden", whose only dot comes first, stays whole.
TEST(VersionTexts, ShortNameDropsOnlyTheExtension)
{
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"/usr/bin/lensorva", "lensorva"}, // no extension: nothing is cut
        {"C:/Tools/Lensorva.exe", "Lensorva"}, {"/opt/x/lensorva.bin.exe", "lensorva.bin"},
        {"/opt/x/.hidden", ".hidden"},         {"ab", "ab"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppShortNameOf(QString::fromLatin1(c.path)), QString::fromLatin1(c.name)) << c.path;
}

// ReleaseDateText writes the year, a two-digit month and a two-digit day joined by the given
// separator; VersionDateLine places any version and date text in the fixed "Ver: ..., Released on
// ..." form, the "?.?.?.?" fallback included.
TEST(VersionTexts, VersionLineUsesTheLocalesDateSeparator)
{
    EXPECT_EQ(VersionDateLine(QStringLiteral("26.04.08.08"), ReleaseDateText(QDate(2026, 4, 8), QStringLiteral("/"))),
              QStringLiteral("Ver: 26.04.08.08, Released on 2026/04/08"));
    EXPECT_EQ(ReleaseDateText(QDate(2026, 12, 31), QStringLiteral(".")), QStringLiteral("2026.12.31"));
    EXPECT_EQ(VersionDateLine(QStringLiteral("?.?.?.?"), QStringLiteral("2026-01-02")),
              QStringLiteral("Ver: ?.?.?.?, Released on 2026-01-02"));
}

} // namespace
} // namespace lensorva::test
