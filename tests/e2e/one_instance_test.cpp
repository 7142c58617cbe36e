// SPDX-License-Identifier: GPL-3.0-or-later
#include "lensorva_process.h"

#include "platform/local_socket.h"
#include "support/socket_client.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>

namespace lensorva::test {
namespace {

// One simulated camera with a single small YUY2 format.
constexpr const char* kCameras = R"({"cameras": [{"name": "Cam A",
    "formats": [{"width": 64, "height": 48, "fourcc": "YUY2"}]}]})";

// Another start of the program in the first one's folders and session.
class OtherStart {
public:
    // It gets the first one's environment and working folder, so it meets the same runtime folder,
    // socket and configuration.
    OtherStart(const RunningLensorva& first, const QStringList& arguments)
    {
        process_.setProcessEnvironment(first.Environment());
        process_.setWorkingDirectory(first.Folder());
        process_.start(QStringLiteral(LENSORVA_BINARY_DIR "/lensorva"), arguments);
        EXPECT_TRUE(process_.waitForStarted(10000));
    }
    ~OtherStart()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }
    // True when it ended by itself with status 0, now or within the time.
    bool EndsWithSuccess(int timeoutMs)
    {
        // Waits only while the process runs, so a call after it ended, even with a 0 timeout,
        // returns at once.
        if (process_.state() != QProcess::NotRunning)
            process_.waitForFinished(timeoutMs);
        return process_.state() == QProcess::NotRunning && process_.exitStatus() == QProcess::NormalExit &&
               process_.exitCode() == 0;
    }
    bool Running() const { return process_.state() != QProcess::NotRunning; }
    // Each call drains what has been buffered, so a second call returns only text written since
    // the first.
    QString ErrorOutput() { return QString::fromLocal8Bit(process_.readAllStandardError()); }

private:
    QProcess process_;
};

// lstat examines the socket file itself; 0 means no file at that path. An unchanged inode shows
// the socket was not replaced.
ino_t Inode(const std::string& path)
{
    struct stat info { };
    return ::lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

TEST(OneInstance, RaiseIsAnsweredWithItsOwnStatus)
{
    RunningLensorva first(kCameras);
    ASSERT_TRUE(first.Started());
    const auto response = first.Request(R"({"command": "RAISE"})");
    ASSERT_TRUE(response);
    EXPECT_EQ(ResponseStatuses(*response), (QStringList{"OK: Window raised", "OK: Parameters updated"}));
}

TEST(OneInstance, SecondStartRaisesTheFirstAndEndsWithOneLine)
{
    RunningLensorva first(kCameras);
    ASSERT_TRUE(first.Started());
    // The inode is taken before the second start, so any replacement of the socket shows up
    // afterwards.
    const ino_t socket = Inode(first.SocketPath());

    OtherStart second(first, {});
    ASSERT_TRUE(second.EndsWithSuccess(20000)) << second.ErrorOutput().toStdString();
    // gtest builds the streamed message only when the assertion fails, so on success this read
    // gets all of the output.
    const QString message = second.ErrorOutput();
    // Exactly one newline means exactly one line of output.
    EXPECT_EQ(message.count(u'\n'), 1) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("raised"))) << message.toStdString();

    EXPECT_EQ(Inode(first.SocketPath()), socket) << "the first keeps its socket";
    EXPECT_TRUE(first.Request("{}")) << "the first still answers";
    EXPECT_TRUE(first.TerminateCleanly());
}

TEST(OneInstance, ASecondStartWhileTheFirstServesALongRequestOpensNoWindow)
{
    RunningLensorva first(kCameras);
    ASSERT_TRUE(first.Started());
    // A long request holds the server, as a focus sweep of an hour does.
    int error = 0;
    // A raw connection sends a 600 s delay and never reads the answer, which keeps the server busy
    // while the second start asks.
    platform::UniqueFd busy = platform::ConnectLocal(first.SocketPath(), error);
    ASSERT_TRUE(busy);
    const std::string wait = R"({"delay_seconds": 600})";
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would end
    // the test.
    ASSERT_EQ(::send(busy.get(), wait.data(), wait.size(), MSG_NOSIGNAL), static_cast<ssize_t>(wait.size()));

    OtherStart second(first, {});
    ASSERT_TRUE(second.EndsWithSuccess(20000)) << second.ErrorOutput().toStdString();
    const QString message = second.ErrorOutput();
    EXPECT_EQ(message.count(u'\n'), 1) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("already running (busy with a request)"))) << message.toStdString();

    busy.reset(); // hanging up ends the wait
    EXPECT_TRUE(first.Request("{}")) << "the first serves again";
    EXPECT_TRUE(first.TerminateCleanly());
}

TEST(OneInstance, NewInstanceOpensAnotherWindowAndLeavesTheSocketAlone)
{
    RunningLensorva first(kCameras);
    ASSERT_TRUE(first.Started());
    const ino_t socket = Inode(first.SocketPath());

    OtherStart second(first, {QStringLiteral("--new-instance")});
    // Still running after 3 s counts as keeping its window open; the destructor kills it when the
    // test ends.
    EXPECT_FALSE(second.EndsWithSuccess(3000)) << "it keeps its window open";
    EXPECT_TRUE(second.Running()) << second.ErrorOutput().toStdString();

    EXPECT_EQ(Inode(first.SocketPath()), socket) << "the socket stays the first one's";
    const auto response = first.Request(R"({"command": "RAISE"})");
    ASSERT_TRUE(response);
    // value(0) gives an empty string when no status came back, so the test fails instead of
    // reading past the end.
    EXPECT_EQ(ResponseStatuses(*response).value(0), QStringLiteral("OK: Window raised"));
}

TEST(OneInstance, StartsNormallyAfterAnInstanceThatDiedLeavingItsFiles)
{
    RunningLensorva first(kCameras);
    ASSERT_TRUE(first.Started());
    // SIGKILL leaves the socket and lock files in place; the next line proves the socket file is
    // still there.
    first.Kill();
    ASSERT_EQ(Inode(first.SocketPath()) != 0, true) << "a killed program leaves its socket";

    OtherStart second(first, {});
    // The socket path must come to answer again, now served by the second start despite the stale
    // files.
    EXPECT_TRUE(WaitForSocket(first.SocketPath(), 20000)) << second.ErrorOutput().toStdString();
    EXPECT_TRUE(second.Running()) << second.ErrorOutput().toStdString();
}

TEST(OneInstance, OfTwoStartedAtOnceOneOpensAWindow)
{
    RunningLensorva first(kCameras);
    ASSERT_TRUE(first.Started());
    // The first is stopped cleanly so no instance runs, while its folders stay for the two starts
    // that follow.
    ASSERT_TRUE(first.TerminateCleanly());

    OtherStart one(first, {});
    OtherStart other(first, {});
    // Until either ends, then a moment for the other to end too if it wrongly would.
    for (int waited = 0; waited < 25000 && one.Running() && other.Running(); waited += 100)
        one.EndsWithSuccess(50) || other.EndsWithSuccess(50);
    // A further 2 s of grace lets a second exit show up if the survivor would wrongly end too.
    one.EndsWithSuccess(2000) || other.EndsWithSuccess(2000);
    EXPECT_NE(one.Running(), other.Running()) << "one raises the other's window and ends, the other stays";
    // If both had ended, the expectation above has already failed, and the choice here is the
    // first one.
    OtherStart& ended = one.Running() ? other : one;
    EXPECT_TRUE(ended.EndsWithSuccess(0)) << ended.ErrorOutput().toStdString();
    // first.Request uses the shared socket path, which the survivor now serves.
    EXPECT_TRUE(first.Request("{}")) << "the other one serves the socket";
}

} // namespace
} // namespace lensorva::test
