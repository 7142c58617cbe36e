// SPDX-License-Identifier: GPL-3.0-or-later
// The private folder of update downloads and a download's temporary file.
#include "about/update_folder.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace lensorva::test {
namespace {

// Uses lstat, so for a link the link's own mode is read, not its target's. The mask keeps the
// permission bits plus setuid, setgid and sticky and drops the file-type bits, so the result can
// be compared with 0700 directly. If lstat fails, the zeroed struct makes it return 0 after the
// failed expectation.
mode_t ModeOf(const QString& path)
{
    struct stat info { };
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 07777;
}

class UpdateFolderTest : public testing::Test {
protected:
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Lists hidden and system entries too, without . and .., sorted by name. A leftover temporary
    // file whose name starts with a dot, or a fifo, would still show up in the comparisons below.
    QStringList Entries(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }
    // Each test's own scratch folder, removed with the fixture, so the cases never see each
    // other's files.
    QTemporaryDir dir;
};

TEST_F(UpdateFolderTest, IsMadePrivateInsideTheCacheFolder)
{
    const QString cache = Path("cache/lensorva");
    // Neither "cache" nor "cache/lensorva" exists yet, so this call has to create the missing
    // parents as well as the updates folder itself.
    const auto folder = PrepareUpdateFolder(cache);
    ASSERT_TRUE(folder);
    EXPECT_EQ(*folder, cache + QStringLiteral("/updates"));
    EXPECT_EQ(ModeOf(*folder), 0700u);
    // An existing folder of ours with a wider mode is made private again.
    ASSERT_EQ(::chmod(QFile::encodeName(*folder).constData(), 0755), 0);
    ASSERT_TRUE(PrepareUpdateFolder(cache));
    EXPECT_EQ(ModeOf(*folder), 0700u);
}

TEST_F(UpdateFolderTest, ALinkOrAFileInItsPlaceIsRefused)
{
    QDir(dir.path()).mkpath(QStringLiteral("elsewhere"));
    QDir(dir.path()).mkpath(QStringLiteral("linked"));
    // "linked/updates" points at a real folder, so a check that followed links would take it for a
    // folder. Both this link and the plain file below must be refused.
    ASSERT_TRUE(QFile::link(Path("elsewhere"), Path("linked/updates")));
    QDir(dir.path()).mkpath(QStringLiteral("file"));
    WriteFile(dir, QStringLiteral("file/updates"), "x");
    for (const char* cache : {"linked", "file"}) {
        QString error;
        EXPECT_FALSE(PrepareUpdateFolder(Path(cache), &error)) << cache;
        EXPECT_TRUE(error.contains(QStringLiteral("not a folder of its own"))) << error.toStdString();
    }
    // The refusal leaves the link's target with its owner's read, write and search bits.
    EXPECT_EQ(ModeOf(Path("elsewhere")) & 0700, 0700u);
}

TEST_F(UpdateFolderTest, OnlyAFreeNameOrARegularFileMayBeTaken)
{
    WriteFile(dir, QStringLiteral("file"), "x");
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    ASSERT_TRUE(QFile::link(Path("file"), Path("link")));
    ASSERT_TRUE(QFile::link(Path("nothing"), Path("dangling")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("fifo")).constData(), 0600), 0);
    // Only an absent name or a regular file is free. A link counts as taken even when it points at
    // a regular file, and so does a dangling one whose target does not exist.
    const struct {
        const char* name;
        bool free;
    } cases[] = {{"absent", true}, {"file", true},      {"folder", false},
                 {"link", false},  {"dangling", false}, {"fifo", false}};
    for (const auto& c : cases)
        EXPECT_EQ(MayTakeName(Path(c.name)), c.free) << c.name;
}

TEST_F(UpdateFolderTest, ADownloadLeavesNothingUnlessItIsCommitted)
{
    const QString folder = dir.path();
    {
        // The temporary file is created inside the given folder with mode 0600.
        const auto pending = PendingDownload::Create(folder);
        ASSERT_TRUE(pending);
        EXPECT_EQ(ModeOf(pending->TemporaryPath()), 0600u);
        pending->File().write("partial");
    }
    // Dropping a PendingDownload without Commit deletes its temporary file even after data was
    // written, so the folder is empty again.
    EXPECT_TRUE(Entries(folder).isEmpty()) << Entries(folder).join(u' ').toStdString();

    // An older file under the target name must be replaced by the commit, not kept beside it.
    WriteFile(dir, QStringLiteral("build.run"), "old");
    {
        const auto pending = PendingDownload::Create(folder);
        ASSERT_TRUE(pending);
        pending->File().write("new");
        ASSERT_TRUE(pending->Commit(QStringLiteral("build.run")));
    }
    // Only the committed name is left: the temporary name is gone, and the content and the 0600
    // mode came over from the temporary file.
    EXPECT_EQ(Entries(folder), QStringList{QStringLiteral("build.run")});
    EXPECT_EQ(ReadFile(Path("build.run").toStdString()), "new");
    EXPECT_EQ(ModeOf(Path("build.run")), 0600u);
}

TEST_F(UpdateFolderTest, CommitRefusesANameTakenByALinkOrAFolder)
{
    const QString folder = dir.filePath(QStringLiteral("updates"));
    QDir(dir.path()).mkdir(QStringLiteral("updates"));
    WriteFile(dir, QStringLiteral("victim"), "keep");
    // link.run points outside the updates folder at victim, so a commit that wrote through the
    // link would change a file it must leave alone.
    ASSERT_TRUE(QFile::link(Path("victim"), Path("updates/link.run")));
    QDir(folder).mkdir(QStringLiteral("folder.run"));
    for (const char* name : {"link.run", "folder.run"}) {
        {
            const auto pending = PendingDownload::Create(folder);
            ASSERT_TRUE(pending);
            pending->File().write("new");
            QString error;
            EXPECT_FALSE(pending->Commit(QString::fromLatin1(name), &error)) << name;
            EXPECT_TRUE(error.contains(QStringLiteral("left alone"))) << error.toStdString();
        }
        // After each refused commit both obstacles are still there, and the download's temporary
        // file has gone with it, so exactly these two names remain.
        EXPECT_EQ(Entries(folder), (QStringList{QStringLiteral("folder.run"), QStringLiteral("link.run")}));
    }
    EXPECT_EQ(ReadFile(Path("victim").toStdString()), "keep");
    // The link itself stays a link; it is not replaced by a regular file.
    EXPECT_TRUE(QFileInfo(Path("updates/link.run")).isSymLink());
}

} // namespace
} // namespace lensorva::test
