#include "lensorva_process.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace lensorva::test {
namespace {

const char* const kOneCamera = R"({"cameras": [
  {"name": "Cam A", "fps": 30,
   "formats": [{"width": 640, "height": 480, "fourcc": "YUY2"}, {"width": 320, "height": 240, "fourcc": "MJPG"}],
   "video_proc_amp": {"Brightness": {"min": -64, "max": 64, "step": 1, "default": 0, "caps": 2}}}]})";

TEST(LensorvaCtl, SendsOneRequestAndPrintsTheResponse)
{
    RunningLensorva lensorva(kOneCamera);
    ASSERT_TRUE(lensorva.Started());
    struct stat info {};
    ASSERT_EQ(::lstat(lensorva.SocketPath().c_str(), &info), 0) << "the socket lives in $XDG_RUNTIME_DIR";
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    auto result = lensorva.Ctl({QStringLiteral("{}")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    bool tick = false;
    EXPECT_EQ(ResponseStatuses(result.out, &tick), QStringList{QStringLiteral("OK: Parameters updated")});
    EXPECT_TRUE(tick);
    EXPECT_EQ(result.out.back(), '\n');

    result = lensorva.Ctl({}, R"({"command": "copy"})");
    EXPECT_EQ(result.exitCode, 0) << "the request is read from standard input";
    EXPECT_EQ(ResponseStatuses(result.out), QStringList{QStringLiteral("OK: Parameters updated")});

    result = lensorva.Ctl({QStringLiteral("--socket"), QString::fromStdString(lensorva.SocketPath()), QStringLiteral("[1,2]")});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(ResponseStatuses(result.out), QStringList{QStringLiteral("Exception: Invalid class typecast")});

    result = lensorva.Ctl({QStringLiteral("")});
    EXPECT_EQ(ResponseStatuses(result.out), QStringList{QStringLiteral("Error: Invalid JSON")});
}

TEST(LensorvaCtl, ExitStatusTellsWhatHappened)
{
    RunningLensorva lensorva(kOneCamera);
    ASSERT_TRUE(lensorva.Started());
    const QString tooLong = QStringLiteral(R"({"a":"%1"})").arg(QString(8200, u'x'));
    const std::pair<QStringList, int> cases[] = {
        {{QStringLiteral("--help")}, 0},
        {{tooLong}, 1},
        {{QStringLiteral("--socket"), lensorva.FilePath(QStringLiteral("nowhere")), QStringLiteral("{}")}, 1},
        {{QStringLiteral("--bogus"), QStringLiteral("{}")}, 2},
        {{QStringLiteral("{}"), QStringLiteral("{}")}, 2},
        {{QStringLiteral("--socket")}, 2},
    };
    for (const auto& [arguments, status] : cases) {
        const auto result = lensorva.Ctl(arguments);
        EXPECT_EQ(result.exitCode, status) << arguments.join(u' ').left(60).toStdString() << "\n" << result.err;
        if (status != 0) {
            EXPECT_FALSE(result.err.empty());
        }
    }
    EXPECT_NE(lensorva.Ctl({QStringLiteral("--help")}).out.find("Usage: lensorva-ctl"), std::string::npos);
    EXPECT_NE(lensorva.Ctl({tooLong}).err.find("at most 8191"), std::string::npos);
}

} // namespace
} // namespace lensorva::test
