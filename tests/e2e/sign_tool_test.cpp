// SPDX-License-Identifier: GPL-3.0-or-later
// lensorva-sign: a key made and a file signed by the tool verify in the program.
#include "platform/build_size_limit.h"
#include "platform/signature.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace lensorva::test {
namespace {

// Outcome of one run of the tool. status stays -1 when the run did not finish, and no test expects
// that value.
struct ToolRun {
    int status = -1;
    QString out;
    QString err;
};

// Starts lensorva-sign from the build tree with the given arguments and waits up to 30000 ms. When
// the run does not finish in time, it returns a default ToolRun: status -1 and empty output.
ToolRun SignTool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(LENSORVA_BINARY_DIR "/lensorva-sign"), arguments);
    if (!process.waitForFinished(30000))
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

TEST(SignTool, KeyAndSignatureItMakesVerifyAndTheSecretStaysPrivate)
{
    QTemporaryDir dir;
    const QString key = dir.filePath(QStringLiteral("keys/secret.key"));
    const ToolRun keygen = SignTool({QStringLiteral("--key"), key, QStringLiteral("keygen")});
    ASSERT_EQ(keygen.status, 0) << keygen.err.toStdString();
    // keygen prints the public key on standard output, and the next check expects 64 characters.
    const QString publicKey = keygen.out.trimmed();
    EXPECT_EQ(publicKey.size(), 64);
    // Masking the key file's permissions with every group and other read/write bit must leave an
    // empty set, so only the owner can read or change the secret.
    EXPECT_EQ(QFile::permissions(key) &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    // The secret is never printed.
    QFile secretFile(key);
    ASSERT_TRUE(secretFile.open(QIODevice::ReadOnly));
    // The secret is read back as hex, and the check below looks for its first 64 hex characters in
    // everything the tool printed.
    const QString secretHex = QString::fromLatin1(secretFile.readAll().toHex());
    EXPECT_FALSE((keygen.out + keygen.err).contains(secretHex.left(64)));

    const QString release = QString::fromStdString(WriteFile(dir, QStringLiteral("lensorva-2.run"), "release\n"));
    const ToolRun sign = SignTool({QStringLiteral("--key"), key, QStringLiteral("sign"), release});
    ASSERT_EQ(sign.status, 0) << sign.err.toStdString();
    // The signature is written next to the signed file, with ".sig" appended to its name.
    QFile signature(release + QStringLiteral(".sig"));
    ASSERT_TRUE(signature.open(QIODevice::ReadOnly));
    const QByteArray bytes = signature.readAll();
    EXPECT_EQ(VerifyDetachedSignature(release, bytes, publicKey), SignatureCheck::Valid);
    // Rewriting the same file with one more character must make the unchanged signature fail.
    WriteFile(dir, QStringLiteral("lensorva-2.run"), "release!\n");
    EXPECT_EQ(VerifyDetachedSignature(release, bytes, publicKey), SignatureCheck::Invalid);
}

TEST(SignTool, RefusesToLoseAKeyOrToSignWithoutOne)
{
    QTemporaryDir dir;
    const QString key = dir.filePath(QStringLiteral("secret.key"));
    ASSERT_EQ(SignTool({QStringLiteral("--key"), key, QStringLiteral("keygen")}).status, 0);
    QFile original(key);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    // A second keygen to an existing key without --force exits with 1 and must leave the key byte
    // for byte as it was.
    EXPECT_EQ(SignTool({QStringLiteral("--key"), key, QStringLiteral("keygen")}).status, 1);
    QFile again(key);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), before);

    const QString release = QString::fromStdString(WriteFile(dir, QStringLiteral("a.run"), "x"));
    // Signing with a key file that does not exist exits with 1 and creates no .sig.
    EXPECT_EQ(
        SignTool({QStringLiteral("--key"), dir.filePath(QStringLiteral("none.key")), QStringLiteral("sign"), release})
            .status,
        1);
    EXPECT_FALSE(QFile::exists(release + QStringLiteral(".sig")));
    // "sign" with no key and no file is a usage error, status 2, which is distinct from the 1 of a
    // refused operation.
    EXPECT_EQ(SignTool({QStringLiteral("sign")}).status, 2);
    EXPECT_EQ(
        SignTool({QStringLiteral("--key"), key, QStringLiteral("sign"), dir.filePath(QStringLiteral("gone"))}).status,
        1);
}

// Converts a Qt path into the local file name encoding for the POSIX calls below.
std::string Local(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// Uses lstat, so a link reports its own mode, not its target's. It returns 0 when the call fails,
// so a missing file never matches an expected mode.
mode_t ModeOf(const QString& path)
{
    struct stat info { };
    return ::lstat(Local(path).c_str(), &info) == 0 ? info.st_mode : 0;
}

// A file that must survive whatever the tool is tricked into.
class Victim {
public:
    // Writes the content and sets the mode to exactly 0644, so Intact can compare both afterwards.
    explicit Victim(const QTemporaryDir& dir) : path_(dir.filePath(QStringLiteral("victim")))
    {
        WriteFile(dir, QStringLiteral("victim"), "precious\n");
        ::chmod(Local(path_).c_str(), 0644);
    }
    const QString& path() const { return path_; }
    // True only when the content and the permission bits (masked with 07777) are still what the
    // constructor set. A write or a chmod done through a link to this file would change one of
    // them.
    bool Intact() const { return ReadFile(Local(path_)) == "precious\n" && (ModeOf(path_) & 07777) == 0644; }

private:
    QString path_;
};

TEST(SignTool, NeverWritesThroughALink)
{
    QTemporaryDir dir;
    const Victim victim(dir);
    const QString key = dir.filePath(QStringLiteral("secret.key"));
    const QString release = QString::fromStdString(WriteFile(dir, QStringLiteral("a.run"), "release\n"));

    // The names a fixed temporary file would have had: another user's links there catch nothing.
    ASSERT_TRUE(QFile::link(victim.path(), key + QStringLiteral(".tmp")));
    ASSERT_TRUE(QFile::link(victim.path(), release + QStringLiteral(".sig.tmp")));
    ASSERT_EQ(SignTool({QStringLiteral("--key"), key, QStringLiteral("keygen")}).status, 0);
    // keygen still leaves a key with mode exactly 0600, despite the link waiting at its ".tmp"
    // name.
    EXPECT_EQ(ModeOf(key) & 07777, 0600u);
    ASSERT_EQ(SignTool({QStringLiteral("--key"), key, QStringLiteral("sign"), release}).status, 0);
    EXPECT_EQ(ModeOf(release + QStringLiteral(".sig")) & 07777, 0644u) << "a signature is published";
    EXPECT_TRUE(victim.Intact());

    // A link at the key or signature itself is refused, not followed.
    const QString linkedKey = dir.filePath(QStringLiteral("linked.key"));
    ASSERT_TRUE(QFile::link(victim.path(), linkedKey));
    // --force is passed so that the refusal can only come from the link, not from the file already
    // existing.
    const ToolRun keygen =
        SignTool({QStringLiteral("--key"), linkedKey, QStringLiteral("keygen"), QStringLiteral("--force")});
    EXPECT_EQ(keygen.status, 1);
    EXPECT_TRUE(keygen.err.contains(QStringLiteral("symbolic link"))) << keygen.err.toStdString();

    const QString other = QString::fromStdString(WriteFile(dir, QStringLiteral("b.run"), "other\n"));
    // The signature name itself is a link. Signing must fail, and the link must still be a link
    // afterwards, as checked below.
    ASSERT_TRUE(QFile::link(victim.path(), other + QStringLiteral(".sig")));
    const ToolRun sign = SignTool({QStringLiteral("--key"), key, QStringLiteral("sign"), other});
    EXPECT_EQ(sign.status, 1);
    EXPECT_TRUE(sign.err.contains(QStringLiteral("symbolic link"))) << sign.err.toStdString();
    EXPECT_TRUE(QFileInfo(other + QStringLiteral(".sig")).isSymLink());
    EXPECT_TRUE(victim.Intact());
}

TEST(SignTool, ReplacingAKeyMakesItPrivateAgain)
{
    QTemporaryDir dir;
    const QString key = dir.filePath(QStringLiteral("secret.key"));
    // An existing key readable by everyone (0644) is replaced with --force, and the new key must
    // end up 0600 instead of inheriting the old mode.
    WriteFile(dir, QStringLiteral("secret.key"), "old");
    ASSERT_EQ(::chmod(Local(key).c_str(), 0644), 0);
    ASSERT_EQ(SignTool({QStringLiteral("--key"), key, QStringLiteral("keygen"), QStringLiteral("--force")}).status, 0);
    EXPECT_EQ(ModeOf(key) & 07777, 0600u);
}

TEST(SignTool, WritesAKeyOnlyWhereOtherUsersCannotReplaceIt)
{
    QTemporaryDir dir;
    struct Case {
        const char* folder;
        mode_t mode;
        bool otherOwner;
        bool accepted;
    };
    // Each folder mode and whether keygen must accept it. 0700 is accepted. 0770 and 0777 let
    // others write, so they are refused. A sticky 01777 folder is accepted only when we own it,
    // since the owner of a sticky folder can still remove or rename anyone's entries.
    const Case cases[] = {
        {"private", 0700, false, true},         {"group-writable", 0770, false, false},
        {"world-writable", 0777, false, false}, {"sticky-ours", 01777, false, true},
        {"sticky-theirs", 01777, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        // Giving a folder to another user needs root, so that case is skipped otherwise.
        if (c.otherOwner && ::geteuid() != 0)
            continue; // needs root to give a folder to another user
        const QString folder = dir.filePath(QString::fromLatin1(c.folder));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(Local(folder).c_str(), c.mode), 0);
        if (c.otherOwner) {
            // Hands the folder to another user and group id, so the current process is not its
            // owner.
            ASSERT_EQ(::chown(Local(folder).c_str(), 65534, 65534), 0);
        }
        const QString key = folder + QStringLiteral("/secret.key");
        const ToolRun run = SignTool({QStringLiteral("--key"), key, QStringLiteral("keygen")});
        EXPECT_EQ(run.status, c.accepted ? 0 : 1) << run.err.toStdString();
        // A refused key leaves no file behind, and an accepted one exists.
        EXPECT_EQ(QFileInfo::exists(key), c.accepted);
        if (!c.accepted) {
            EXPECT_TRUE(run.err.contains(QStringLiteral("other users"))) << run.err.toStdString();
        }
    }
}

TEST(SignTool, SignsOnlyARegularFileOfABuildsSize)
{
    QTemporaryDir dir;
    const QString key = dir.filePath(QStringLiteral("secret.key"));
    ASSERT_EQ(SignTool({QStringLiteral("--key"), key, QStringLiteral("keygen")}).status, 0);

    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(Local(fifo).c_str(), 0600), 0);
    const QString large = dir.filePath(QStringLiteral("large.run"));
    {
        QFile file(large); // sparse: nothing is written
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is one byte above kDefaultMaxBuildBytes; resize makes it sparse, so it costs no
        // disk space.
        ASSERT_TRUE(file.resize(qint64{kDefaultMaxBuildBytes} + 1));
    }
    // Each path the tool must refuse, with a fragment of the error it must print: a folder, a
    // FIFO, a device, an oversized file and a missing file.
    const std::pair<QString, const char*> cases[] = {
        {folder, "not a regular file"},
        {fifo, "not a regular file"},
        {QStringLiteral("/dev/zero"), "not a regular file"},
        {large, "too large"},
        {dir.filePath(QStringLiteral("gone")), "does not exist"},
    };
    for (const auto& [file, message] : cases) {
        SCOPED_TRACE(file.toStdString());
        const ToolRun run = SignTool({QStringLiteral("--key"), key, QStringLiteral("sign"), file});
        EXPECT_EQ(run.status, 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(message))) << run.err.toStdString();
        // No refused path may leave a signature behind.
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".sig")));
    }
}

TEST(SignTool, RefusesAKeyThatIsNoPrivateFile)
{
    QTemporaryDir dir;
    const QString key = dir.filePath(QStringLiteral("secret.key"));
    ASSERT_EQ(SignTool({QStringLiteral("--key"), key, QStringLiteral("keygen")}).status, 0);
    const QString release = QString::fromStdString(WriteFile(dir, QStringLiteral("a.run"), "x"));

    // A folder given as the key is refused as not a regular file.
    const ToolRun folder = SignTool({QStringLiteral("--key"), dir.path(), QStringLiteral("sign"), release});
    EXPECT_EQ(folder.status, 1);
    EXPECT_TRUE(folder.err.contains(QStringLiteral("not a regular file"))) << folder.err.toStdString();

    // 0640 lets the group read, 0604 lets others read, and 0644 lets both. Each is refused with
    // advice naming "chmod 600" and the key path.
    for (const mode_t mode : {0640, 0604, 0644}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(Local(key).c_str(), mode), 0);
        const ToolRun run = SignTool({QStringLiteral("--key"), key, QStringLiteral("sign"), release});
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.err.contains(QStringLiteral("chmod 600 ") + key)) << run.err.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(release + QStringLiteral(".sig")));
    // After the mode is set back to 0600, the same command succeeds, so the refusals above came
    // from the mode alone.
    ASSERT_EQ(::chmod(Local(key).c_str(), 0600), 0);
    EXPECT_EQ(SignTool({QStringLiteral("--key"), key, QStringLiteral("sign"), release}).status, 0);
}

} // namespace
} // namespace lensorva::test
