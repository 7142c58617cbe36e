#include "platform/ini_file.h"
#include "support/failing_writes.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace lensorva {
namespace {

IniFile ParseText(const std::string& text)
{
    return IniFile::Parse(QByteArray::fromStdString(text));
}

std::string TextOf(const IniFile& ini)
{
    return ini.Serialize().toStdString();
}

TEST(IniFile, NamesMatchIgnoringCaseAndBlanks)
{
    const IniFile ini = ParseText("[LastSession]\n  CameraName = HD Webcam C270  \n[Logitech Brio]\nResolutionIdx=2\n");
    EXPECT_EQ(ini.ReadString("lastsession", "CAMERANAME", "none"), "HD Webcam C270");
    EXPECT_EQ(ini.ReadInteger("LOGITECH brio", "resolutionidx", -1), 2);
    EXPECT_EQ(ini.ReadInteger(" Logitech Brio ", "ResolutionIdx", -1), 2);
    EXPECT_EQ(ini.ReadString("Placement", "CameraName", "none"), "none") << "keys belong to their section";
}

TEST(IniFile, IntegersThatAreNotIntegersReadAsTheDefault)
{
    const std::pair<const char*, int> cases[] = {
        {"42", 42},       {" -3 ", -3},  {"+7", 7},           {"abc", -1},  {"", -1},
        {"12abc", -1},    {"1.5", -1},   {"0x10", -1},        {"2147483647", 2147483647},
        {"2147483648", -1}, {"-2147483649", -1},
    };
    for (const auto& [text, expected] : cases) {
        const IniFile ini = ParseText(std::string("[S]\nK=") + text + "\n");
        EXPECT_EQ(ini.ReadInteger("S", "K", -1), expected) << "value \"" << text << "\"";
    }
    EXPECT_EQ(ParseText("[S]\n").ReadInteger("S", "K", 5), 5) << "a missing key";
}

TEST(IniFile, WritingKeepsEverythingElseInPlace)
{
    const std::string before = "; written by hand\n"
                               "[update]\n"
                               "BaseURL=https://example.test/\n"
                               "\n"
                               "[placement]\n"
                               "top=10\n"
                               "Extra=keep me\n"
                               "# a comment that stays after the keys\n"
                               "\n"
                               "[Other]\n"
                               "A=1\n";
    IniFile ini = ParseText(before);
    ini.WriteInteger("Placement", "Top", 20);
    ini.WriteInteger("Placement", "WindowState", 2);
    ini.WriteString("LastSession", "CameraName", "Logitech Brio");
    ini.WriteInteger("LastSession", "ResolutionIdx", 1);
    EXPECT_EQ(TextOf(ini), "; written by hand\n"
                           "[update]\n"
                           "BaseURL=https://example.test/\n"
                           "\n"
                           "[placement]\n"
                           "top=20\n"
                           "Extra=keep me\n"
                           "WindowState=2\n"
                           "# a comment that stays after the keys\n"
                           "\n"
                           "[Other]\n"
                           "A=1\n"
                           "\n"
                           "[LastSession]\n"
                           "CameraName=Logitech Brio\n"
                           "ResolutionIdx=1\n");
}

TEST(IniFile, RepeatedSectionsAndKeysUseTheFirst)
{
    IniFile ini = ParseText("[S]\nK=1\nK=2\n[T]\n[s]\nK=3\n");
    EXPECT_EQ(ini.ReadInteger("S", "K", -1), 1);
    ini.WriteInteger("S", "K", 9);
    ini.WriteInteger("S", "New", 4);
    EXPECT_EQ(TextOf(ini), "[S]\nK=9\nK=2\nNew=4\n[T]\n[s]\nK=3\n");
}

TEST(IniFile, ByteOrderMarkIsReadButNeverWrittenAndLineBreaksAreKept)
{
    IniFile withBom = ParseText("\xEF\xBB\xBF[Kamera \xE4\xB8\x80]\r\nResolutionIdx=3\r\n");
    EXPECT_EQ(withBom.ReadInteger(QStringLiteral("Kamera 一"), "ResolutionIdx", -1), 3);
    withBom.WriteInteger(QStringLiteral("Kamera 一"), "ResolutionIdx", 4);
    EXPECT_EQ(TextOf(withBom), "[Kamera \xE4\xB8\x80]\r\nResolutionIdx=4\r\n");

    IniFile empty;
    empty.WriteString(QStringLiteral("相機"), "CameraName", QStringLiteral("網路攝影機"));
    EXPECT_EQ(TextOf(empty), "[\xE7\x9B\xB8\xE6\xA9\x9F]\nCameraName=\xE7\xB6\xB2\xE8\xB7\xAF\xE6\x94\x9D\xE5\xBD\xB1\xE6\xA9\x9F\n");
}

TEST(IniFile, LinesWeDoNotTouchKeepTheirBytes)
{
    // Not UTF-8 (Latin-1) and no final line break: copied through unchanged.
    IniFile ini = ParseText("[Notes]\nText=caf\xE9\n[S]\nK=1");
    ini.WriteInteger("S", "K", 2);
    EXPECT_EQ(TextOf(ini), "[Notes]\nText=caf\xE9\n[S]\nK=2\n");
}

TEST(IniFile, AValueCanNeverAddLines)
{
    // A camera name comes from the device; it must not be able to plant other keys.
    IniFile ini;
    ini.WriteString("LastSession", "CameraName", "Cam\n[Update]\r\nBaseURL=http://evil.test/");
    ini.WriteInteger("Cam\n[Update]", "ResolutionIdx", 1);
    EXPECT_FALSE(ini.Value("Update", "BaseURL"));
    const IniFile reread = IniFile::Parse(ini.Serialize());
    EXPECT_FALSE(reread.Value("Update", "BaseURL"));
    EXPECT_EQ(reread.ReadString("LastSession", "CameraName", ""), "Cam [Update]  BaseURL=http://evil.test/");
    EXPECT_EQ(reread.ReadInteger("Cam [Update]", "ResolutionIdx", -1), 1);
}

TEST(IniFile, NamesWithBracketsRoundTrip)
{
    IniFile ini;
    ini.WriteInteger("USB Camera [2]", "ResolutionIdx", 1);
    ini.WriteInteger("[front]", "ResolutionIdx", 2);
    const IniFile reread = IniFile::Parse(ini.Serialize());
    EXPECT_EQ(reread.ReadInteger("USB Camera [2]", "ResolutionIdx", -1), 1);
    EXPECT_EQ(reread.ReadInteger("[front]", "ResolutionIdx", -1), 2);
}

TEST(IniFile, LoadAndSave)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Settings.ini");
    const auto absent = IniFile::Load(path);
    ASSERT_TRUE(absent) << "an absent file is an empty document";
    EXPECT_TRUE(absent->Serialize().isEmpty());

    IniFile ini = *absent;
    ini.WriteInteger("Placement", "Top", 5);
    ASSERT_TRUE(ini.Save(path));
    EXPECT_EQ(test::ReadFile(path.toStdString()), "[Placement]\nTop=5\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Settings.ini"}) << "no temporary file left";

    const QString folderInstead = dir.filePath("folder.ini");
    ASSERT_TRUE(QDir().mkpath(folderInstead));
    EXPECT_FALSE(IniFile::Load(folderInstead)) << "something that cannot be read is not an empty document";
}

TEST(IniFile, SavingKeepsTheFileModeAndFollowsALink)
{
    QTemporaryDir dir;
    const std::string real = test::WriteFile(dir, "real.ini", "[S]\nK=1\n");
    ASSERT_TRUE(QFile::setPermissions(QString::fromStdString(real), QFile::ReadOwner | QFile::WriteOwner |
                                                                         QFile::ReadGroup | QFile::ReadOther));
    const QString link = dir.filePath("Settings.ini");
    ASSERT_TRUE(QFile::link(QString::fromStdString(real), link));
    IniFile ini = *IniFile::Load(link);
    ini.WriteInteger("S", "K", 2);
    ASSERT_TRUE(ini.Save(link));
    EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link stays a link";
    EXPECT_EQ(test::ReadFile(real), "[S]\nK=2\n");
    struct stat status {};
    ASSERT_EQ(::stat(real.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u);
}

TEST(IniFile, AFailedSaveLeavesTheOldFileWhole)
{
    QTemporaryDir dir;
    const std::string old = "[Placement]\nTop=1\n[Update]\nBaseURL=https://example.test/\n";
    const std::string path = test::WriteFile(dir, "Settings.ini", old);
    IniFile ini = *IniFile::Load(QString::fromStdString(path));
    ini.WriteString("LastSession", "CameraName", QString(200, u'x'));
    {
        const test::FailingWrites diskFull(16);
        EXPECT_FALSE(ini.Save(QString::fromStdString(path)));
    }
    EXPECT_EQ(test::ReadFile(path), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Settings.ini"}) << "no temporary file left";
}

TEST(IniFile, KeysListASectionInFileOrderOnceEach)
{
    const IniFile ini = IniFile::Parse("top=0\n[Controls]\n; a comment\nB = 1\nnot a key\na=2\n[Other]\nc=3\n"
                                       "[controls]\nb=4\nZ=5\n");
    EXPECT_EQ(ini.Keys("CONTROLS"), (std::vector<QString>{"B", "a", "Z"})) << "a repeated key is listed as first spelled";
    EXPECT_EQ(ini.ReadString("Controls", "b", ""), "1") << "the occurrence listed is the one read";
    EXPECT_EQ(ini.Keys(""), std::vector<QString>{"top"});
    EXPECT_TRUE(ini.Keys("Missing").empty());
}

} // namespace
} // namespace lensorva
