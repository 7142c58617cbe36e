// lensorva-sign: a key made and a file signed by the tool verify in the program.
#include "platform/signature.h"
#include "support/test_support.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace lensorva::test {
namespace {

struct ToolRun {
    int status = -1;
    QString out;
    QString err;
};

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
    const QString publicKey = keygen.out.trimmed();
    EXPECT_EQ(publicKey.size(), 64);
    EXPECT_EQ(QFile::permissions(key) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                         QFileDevice::WriteOther),
              QFileDevice::Permissions());
    // The secret is never printed.
    QFile secretFile(key);
    ASSERT_TRUE(secretFile.open(QIODevice::ReadOnly));
    const QString secretHex = QString::fromLatin1(secretFile.readAll().toHex());
    EXPECT_FALSE((keygen.out + keygen.err).contains(secretHex.left(64)));

    const QString release = QString::fromStdString(WriteFile(dir, QStringLiteral("lensorva-2.run"), "release\n"));
    const ToolRun sign = SignTool({QStringLiteral("--key"), key, QStringLiteral("sign"), release});
    ASSERT_EQ(sign.status, 0) << sign.err.toStdString();
    QFile signature(release + QStringLiteral(".sig"));
    ASSERT_TRUE(signature.open(QIODevice::ReadOnly));
    const QByteArray bytes = signature.readAll();
    EXPECT_EQ(VerifyDetachedSignature(release, bytes, publicKey), SignatureCheck::Valid);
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
    EXPECT_EQ(SignTool({QStringLiteral("--key"), key, QStringLiteral("keygen")}).status, 1);
    QFile again(key);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), before);

    const QString release = QString::fromStdString(WriteFile(dir, QStringLiteral("a.run"), "x"));
    EXPECT_EQ(SignTool({QStringLiteral("--key"), dir.filePath(QStringLiteral("none.key")), QStringLiteral("sign"), release})
                  .status,
              1);
    EXPECT_FALSE(QFile::exists(release + QStringLiteral(".sig")));
    EXPECT_EQ(SignTool({QStringLiteral("sign")}).status, 2);
    EXPECT_EQ(SignTool({QStringLiteral("--key"), key, QStringLiteral("sign"), dir.filePath(QStringLiteral("gone"))}).status, 1);
}

} // namespace
} // namespace lensorva::test
