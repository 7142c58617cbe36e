// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/atomic_file.h"
#include "platform/ini_file.h"
#include "platform/local_socket.h"
#include "support/failing_writes.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lensorva {
namespace {

IniFile ParseText(const std::string& text)
{
    // Wraps IniFile::Parse for the std::string inputs used across these tests.
    return IniFile::Parse(QByteArray::fromStdString(text));
}

std::string TextOf(const IniFile& ini)
{
    return ini.Serialize().toStdString();
}

TEST(IniFile, NamesMatchIgnoringCaseAndBlanks)
{
    // Section and key names compare without case and with surrounding blanks trimmed; the value
    // loses its surrounding blanks too.
    const IniFile ini = ParseText("[LastSession]\n  CameraName = HD Webcam C270  \n[Logitech Brio]\nResolutionIdx=2\n");
    EXPECT_EQ(ini.ReadString("lastsession", "CAMERANAME", "none"), "HD Webcam C270");
    EXPECT_EQ(ini.ReadInteger("LOGITECH brio", "resolutionidx", -1), 2);
    EXPECT_EQ(ini.ReadInteger(" Logitech Brio ", "ResolutionIdx", -1), 2);
    // CameraName exists only in LastSession, so the lookup in Placement falls back to the default.
    EXPECT_EQ(ini.ReadString("Placement", "CameraName", "none"), "none") << "keys belong to their section";
}

TEST(IniFile, IntegersThatAreNotIntegersReadAsTheDefault)
{
    // Only a whole decimal number, with an optional sign and surrounding blanks, within the 32-bit
    // int range is read; hex, fractions, trailing letters, empty text and values one past either
    // bound give the default -1.
    const std::pair<const char*, int> cases[] = {
        {"42", 42},
        {" -3 ", -3},
        {"+7", 7},
        {"abc", -1},
        {"", -1},
        {"12abc", -1},
        {"1.5", -1},
        {"0x10", -1},
        {"2147483647", 2147483647},
        {"2147483648", -1},
        {"-2147483649", -1},
    };
    for (const auto& [text, expected] : cases) {
        const IniFile ini = ParseText(std::string("[S]\nK=") + text + "\n");
        EXPECT_EQ(ini.ReadInteger("S", "K", -1), expected) << "value \"" << text << "\"";
    }
    EXPECT_EQ(ParseText("[S]\n").ReadInteger("S", "K", 5), 5) << "a missing key";
}

TEST(IniFile, WritingKeepsEverythingElseInPlace)
{
    // A comment before any section, a blank line inside one, and a comment after the keys of
    // placement must all survive the writes.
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
    // Section "placement" matches Placement; the key keeps the file's spelling "top" and only its
    // value changes.
    ini.WriteInteger("Placement", "Top", 20);
    ini.WriteInteger("Placement", "WindowState", 2);
    ini.WriteString("LastSession", "CameraName", "Logitech Brio");
    ini.WriteInteger("LastSession", "ResolutionIdx", 1);
    // New keys go after the last key of their section, before its trailing comment and blank line;
    // a missing section is appended after a blank line.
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
    // Reads and writes use the first K of the first S block; the duplicate K=2 and the later [s]
    // block stay as they were.
    IniFile ini = ParseText("[S]\nK=1\nK=2\n[T]\n[s]\nK=3\n");
    EXPECT_EQ(ini.ReadInteger("S", "K", -1), 1);
    ini.WriteInteger("S", "K", 9);
    ini.WriteInteger("S", "New", 4);
    // New is appended to the first S block, after its last key K=2.
    EXPECT_EQ(TextOf(ini), "[S]\nK=9\nK=2\nNew=4\n[T]\n[s]\nK=3\n");
}

TEST(IniFile, DeletingAKeyRemovesEachOfItsLinesInItsSectionsOnly)
{
    // "k = 2" matches K despite case and blanks, and [s] is the same section as [S], so its K=5
    // goes too, while [T] keeps K=4 and the comments stay.
    IniFile ini = ParseText("; top\n[S]\nK=1\n; note\nk = 2\nL=3\n[T]\nK=4\n[s]\nK=5\n");
    ini.DeleteKey("S", "K");
    EXPECT_EQ(TextOf(ini), "; top\n[S]\n; note\nL=3\n[T]\nK=4\n[s]\n");
    // Deleting an absent key leaves the text unchanged.
    ini.DeleteKey("S", "Absent");
    EXPECT_EQ(TextOf(ini), "; top\n[S]\n; note\nL=3\n[T]\nK=4\n[s]\n");
}

TEST(IniFile, ByteOrderMarkIsReadButNeverWrittenAndLineBreaksAreKept)
{
    // The byte order mark, then a section name in UTF-8 bytes, with CRLF line ends.
    IniFile withBom = ParseText("\xEF\xBB\xBF[Kamera \xE4\xB8\x80]\r\nResolutionIdx=3\r\n");
    EXPECT_EQ(withBom.ReadInteger(QStringLiteral("Kamera 一"), "ResolutionIdx", -1), 3);
    withBom.WriteInteger(QStringLiteral("Kamera 一"), "ResolutionIdx", 4);
    // The mark is dropped on output, and the rewritten line keeps its CRLF ending.
    EXPECT_EQ(TextOf(withBom), "[Kamera \xE4\xB8\x80]\r\nResolutionIdx=4\r\n");

    IniFile empty;
    empty.WriteString(QStringLiteral("相機"), "CameraName", QStringLiteral("網路攝影機"));
    // A document built from nothing uses LF line ends and writes names and values as UTF-8.
    EXPECT_EQ(TextOf(empty),
              "[\xE7\x9B\xB8\xE6\xA9\x9F]\nCameraName=\xE7\xB6\xB2\xE8\xB7\xAF\xE6\x94\x9D\xE5\xBD\xB1\xE6\xA9\x9F\n");
}

TEST(IniFile, LinesWeDoNotTouchKeepTheirBytes)
{
    // Not UTF-8 (Latin-1) and no final line break: copied through unchanged.
    IniFile ini = ParseText("[Notes]\nText=caf\xE9\n[S]\nK=1");
    ini.WriteInteger("S", "K", 2);
    // The rewritten line gets a final LF even though the input had none; the untouched Latin-1
    // line keeps its byte.
    EXPECT_EQ(TextOf(ini), "[Notes]\nText=caf\xE9\n[S]\nK=2\n");
}

TEST(IniFile, AValueCanNeverAddLines)
{
    // A camera name comes from the device; it must not be able to plant other keys.
    IniFile ini;
    // A line break in a value or a section name would otherwise start a new line, such as a
    // section header.
    ini.WriteString("LastSession", "CameraName", "Cam\n[Update]\r\nBaseURL=http://evil.test/");
    ini.WriteInteger("Cam\n[Update]", "ResolutionIdx", 1);
    EXPECT_FALSE(ini.Value("Update", "BaseURL"));
    const IniFile reread = IniFile::Parse(ini.Serialize());
    EXPECT_FALSE(reread.Value("Update", "BaseURL"));
    // Each CR and each LF becomes one space, so CR LF turns into two spaces.
    EXPECT_EQ(reread.ReadString("LastSession", "CameraName", ""), "Cam [Update]  BaseURL=http://evil.test/");
    EXPECT_EQ(reread.ReadInteger("Cam [Update]", "ResolutionIdx", -1), 1);
}

TEST(IniFile, NamesWithBracketsRoundTrip)
{
    IniFile ini;
    // Brackets inside and around a section name must not confuse where the header ends on reading
    // back.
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
    // Load returns an optional; a missing file gives an empty document, not an empty optional.
    ASSERT_TRUE(absent) << "an absent file is an empty document";
    EXPECT_TRUE(absent->Serialize().isEmpty());

    IniFile ini = *absent;
    ini.WriteInteger("Placement", "Top", 5);
    ASSERT_TRUE(ini.Save(path));
    EXPECT_EQ(test::ReadFile(path.toStdString()), "[Placement]\nTop=5\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Settings.ini"}) << "no temporary file left";

    const QString folderInstead = dir.filePath("folder.ini");
    ASSERT_TRUE(QDir().mkpath(folderInstead));
    // A folder at the path makes Load return no document at all.
    EXPECT_FALSE(IniFile::Load(folderInstead)) << "something that cannot be read is not an empty document";
}

TEST(IniFile, SavingKeepsTheFileModeAndFollowsALink)
{
    QTemporaryDir dir;
    const std::string real = test::WriteFile(dir, "real.ini", "[S]\nK=1\n");
    // Owner read-write, group and others read-only: 0644, which is checked after the save.
    ASSERT_TRUE(QFile::setPermissions(QString::fromStdString(real),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    const QString link = dir.filePath("Settings.ini");
    // Settings.ini is a symlink to real.ini; saving through it must write the target.
    ASSERT_TRUE(QFile::link(QString::fromStdString(real), link));
    IniFile ini = *IniFile::Load(link);
    ini.WriteInteger("S", "K", 2);
    ASSERT_TRUE(ini.Save(link));
    EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link stays a link";
    EXPECT_EQ(test::ReadFile(real), "[S]\nK=2\n");
    struct stat status { };
    ASSERT_EQ(::stat(real.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u);
}

TEST(IniFile, AFailedSaveLeavesTheOldFileWhole)
{
    QTemporaryDir dir;
    const std::string old = "[Placement]\nTop=1\n[Update]\nBaseURL=https://example.test/\n";
    const std::string path = test::WriteFile(dir, "Settings.ini", old);
    IniFile ini = *IniFile::Load(QString::fromStdString(path));
    // A 200-character value makes the new text far longer than the 16 the failing-writes helper is
    // given below.
    ini.WriteString("LastSession", "CameraName", QString(200, u'x'));
    {
        // The scope ends the failing writes before the file is read back.
        const test::FailingWrites diskFull(16);
        EXPECT_FALSE(ini.Save(QString::fromStdString(path)));
    }
    // The old text is whole: no partial write replaced it.
    EXPECT_EQ(test::ReadFile(path), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Settings.ini"}) << "no temporary file left";
}

// What a user may leave where a settings file belongs. Each maker returns the
// path to use, and the file type that must still be there afterwards.
struct OddFile {
    // what labels the case in failure messages; type is compared with the file type bits of
    // st_mode.
    const char* what;
    std::function<std::string(const QTemporaryDir&)> make;
    mode_t type;
};

std::string MakeFifo(const QTemporaryDir& dir, const char* name)
{
    const std::string path = dir.filePath(name).toStdString();
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function returning a value; the
    // path is returned either way.
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    return path;
}

const OddFile kOddFiles[] = {
    {"FIFO nobody writes to", [](const QTemporaryDir& dir) { return MakeFifo(dir, "Settings.ini"); }, S_IFIFO},
    {"link to a FIFO",
     [](const QTemporaryDir& dir) {
         const std::string fifo = MakeFifo(dir, "pipe");
         const std::string link = dir.filePath("Settings.ini").toStdString();
         // Settings.ini is a link to the FIFO named pipe, so stat follows it and still finds a
         // FIFO.
         EXPECT_EQ(::symlink(fifo.c_str(), link.c_str()), 0);
         return link;
     },
     S_IFIFO},
    {"folder",
     [](const QTemporaryDir& dir) {
         EXPECT_TRUE(QDir(dir.path()).mkdir("Settings.ini"));
         return dir.filePath("Settings.ini").toStdString();
     },
     S_IFDIR},
    {"socket",
     [](const QTemporaryDir& dir) {
         const std::string path = dir.filePath("Settings.ini").toStdString();
         // Bound and closed: the file stays, nobody listens.
         const platform::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM, 0));
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         // snprintf bounds the copy by sun_path's size and terminates it.
         std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
         EXPECT_EQ(::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
         return path;
     },
     S_IFSOCK},
};

mode_t TypeOf(const std::string& path)
{
    struct stat status { };
    // stat follows links, so a link reports its target's type; a failed stat gives 0, which equals
    // no expected type.
    return ::stat(path.c_str(), &status) == 0 ? (status.st_mode & S_IFMT) : 0;
}

TEST(IniFile, OnlyARegularFileIsReadOrReplaced)
{
    for (const OddFile& odd : kOddFiles) {
        QTemporaryDir dir;
        const std::string path = odd.make(dir);
        // System makes QDir list FIFOs and sockets, so the before and after lists cover every odd
        // file.
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        QString problem;
        // A FIFO used to block here forever.
        EXPECT_FALSE(IniFile::Load(QString::fromStdString(path), &problem)) << odd.what;
        EXPECT_TRUE(problem.contains("not a regular file")) << odd.what << ": " << problem.toStdString();
        // WriteFileAtomically must also refuse, neither replacing the odd file nor leaving a
        // temporary one.
        EXPECT_FALSE(WriteFileAtomically(QString::fromStdString(path), "[S]\nK=1\n")) << odd.what;
        EXPECT_EQ(TypeOf(path), odd.type) << odd.what << " must stay what it was";
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), before)
            << odd.what << ": no temporary file left";
    }
}

TEST(IniFile, DevicesAreNeitherReadNorOpened)
{
    QTemporaryDir dir;
    const QString link = dir.filePath("Settings.ini");
    // An endless device once made the read run out of memory.
    ASSERT_TRUE(QFile::link("/dev/zero", link));
    QString problem;
    EXPECT_FALSE(IniFile::Load(link, &problem));
    // Load must refuse the device behind the link with the same reason as the other odd files.
    EXPECT_TRUE(problem.contains("not a regular file")) << problem.toStdString();
    // Writing through such a link is left to the FIFO cases above: a faulty writer run
    // as root would replace the device node itself.
}

TEST(IniFile, AFileBeyondTheBoundIsNotRead)
{
    QTemporaryDir dir;
    // The bound itself is readable and one byte more is not; 1 << 40 bytes is 1 TiB.
    const std::pair<qint64, bool> cases[] = {
        {IniFile::kMaxFileBytes, true},
        {IniFile::kMaxFileBytes + 1, false},
        {qint64(1) << 40, false}, // sparse: takes no room on disk
    };
    // The same path is truncated and resized in each round.
    for (const auto& [size, readable] : cases) {
        const QString path = dir.filePath("Settings.ini");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(file.resize(size));
        file.close();
        QString problem;
        EXPECT_EQ(IniFile::Load(path, &problem).has_value(), readable) << size;
        if (!readable) {
            // A refused size is reported as too large.
            EXPECT_TRUE(problem.contains("too large")) << problem.toStdString();
        }
    }
}

TEST(IniFile, AnAbsentFileOrADanglingLinkIsAnEmptyDocument)
{
    QTemporaryDir dir;
    EXPECT_EQ(TextOf(*IniFile::Load(dir.filePath("absent.ini"))), "");
    const QString link = dir.filePath("Settings.ini");
    // The link points at later.ini, which does not exist yet.
    ASSERT_TRUE(QFile::link(dir.filePath("later.ini"), link));
    IniFile ini = *IniFile::Load(link);
    ini.WriteInteger("S", "K", 1);
    // Save creates later.ini through the link and leaves the link itself in place.
    ASSERT_TRUE(ini.Save(link));
    EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the file is made where the link points";
    EXPECT_EQ(test::ReadFile(dir.filePath("later.ini").toStdString()), "[S]\nK=1\n");
}

TEST(AtomicFile, AProcessKilledWhileWritingLeavesNoTemporaryFile)
{
    QTemporaryDir dir;
    const std::string old = "[Placement]\nTop=1\n";
    const std::string path = test::WriteFile(dir, "Settings.ini", old);
    // The write runs in a child process, because the signal kills the whole process.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The size limit's signal kills the process in the middle of the write, as kill -9 would.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        // With cores turned off just above, SIGXFSZ at its default action ends the child without a
        // dump, which the parent checks with WIFSIGNALED.
        std::signal(SIGXFSZ, SIG_DFL);
        // A soft file size limit of 4096 bytes; exceeding RLIMIT_FSIZE raises SIGXFSZ.
        const rlimit small{4096, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &small);
        // The 1 MiB write crosses the limit and kills the child; only if it does not is _exit(0)
        // reached, failing the WIFSIGNALED check in the parent.
        WriteFileAtomically(QString::fromStdString(path), QByteArray(1 << 20, 'x'));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer was not stopped mid-write";
    EXPECT_EQ(test::ReadFile(path), old);
    // Hidden is included so a dot-named temporary file would also show.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Settings.ini"})
        << "a killed save leaves nothing behind";
}

TEST(IniFile, LookUpsStayRightAsKeysAndSectionsAreAdded)
{
    // a=1 before any section belongs to the "" section, as does the later [] block; "[ s ]" is a
    // second block of S.
    IniFile ini = ParseText("a=1\n[S]\nx=1\n; trailing\n[T]\ny=2\n[ s ]\nz=3\n[]\nw=4\n");
    ini.WriteString("S", "New", "n");
    // b joins the top block, right after a=1.
    ini.WriteString("", "b", "2");
    ini.WriteString("U", "k", "v");
    // u matches the U section just added, so k2 joins it.
    ini.WriteString("u", "k2", "v2");
    ini.WriteString("S", "z", "33"); // found in the second block of that name
    ini.WriteString("T", "y", "22");
    const std::string expected = "a=1\nb=2\n[S]\nx=1\nNew=n\n; trailing\n[T]\ny=22\n[ s ]\nz=33\n[]\nw=4\n"
                                 "\n[U]\nk=v\nk2=v2\n";
    EXPECT_EQ(TextOf(ini), expected);
    // Checks the document in memory and one parsed back from its text, so lookups agree after the
    // writes.
    for (const IniFile& document : {ini, IniFile::Parse(ini.Serialize())}) {
        // The keys of S span both of its blocks in file order.
        EXPECT_EQ(document.Keys("s"), (std::vector<QString>{"x", "New", "z"}));
        // The top block and the [] block both count as "".
        EXPECT_EQ(document.Keys(""), (std::vector<QString>{"a", "b", "w"}));
        EXPECT_EQ(document.ReadString("S", "NEW", ""), "n");
        EXPECT_EQ(document.ReadString("U", "K2", ""), "v2");
        EXPECT_EQ(document.ReadString("", "w", ""), "4");
    }
}

TEST(AtomicFile, APrivateWriteNeverFollowsALinkAndSetsItsMode)
{
    QTemporaryDir dir;
    const std::string victim = test::WriteFile(dir, "victim", "keep\n");
    const QString link = dir.filePath("secret.key");
    ASSERT_TRUE(QFile::link(QString::fromStdString(victim), link));
    AtomicWriteOptions options;
    // With followLinks false, a symlink at the path is refused and its target left alone.
    options.followLinks = false;
    options.mode = 0600;
    EXPECT_FALSE(WriteFileAtomically(link, "secret", options));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(test::ReadFile(victim), "keep\n");

    // An existing file's looser mode does not carry over.
    const std::string open = test::WriteFile(dir, "open.key", "old");
    ASSERT_EQ(::chmod(open.c_str(), 0644), 0);
    ASSERT_TRUE(WriteFileAtomically(QString::fromStdString(open), "secret", options));
    struct stat status { };
    ASSERT_EQ(::lstat(open.c_str(), &status), 0);
    // 07777 includes the setuid, setgid and sticky bits, so the mode must be exactly 0600; lstat
    // checks the file itself.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(test::ReadFile(open), "secret");
}

TEST(IniFile, KeysListASectionInFileOrderOnceEach)
{
    // "not a key" has no '=' and is skipped; [controls] is a second block of Controls.
    const IniFile ini = IniFile::Parse("top=0\n[Controls]\n; a comment\nB = 1\nnot a key\na=2\n[Other]\nc=3\n"
                                       "[controls]\nb=4\nZ=5\n");
    // B and b are the same key, so it appears once.
    EXPECT_EQ(ini.Keys("CONTROLS"), (std::vector<QString>{"B", "a", "Z"}))
        << "a repeated key is listed as first spelled";
    EXPECT_EQ(ini.ReadString("Controls", "b", ""), "1") << "the occurrence listed is the one read";
    EXPECT_EQ(ini.Keys(""), std::vector<QString>{"top"});
    // A missing section gives an empty list.
    EXPECT_TRUE(ini.Keys("Missing").empty());
}

} // namespace
} // namespace lensorva
