// SPDX-License-Identifier: GPL-3.0-or-later
#include "lensorva_process.h"
#include "platform/local_socket.h"
#include "support/event_pump.h"
#include "support/test_support.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lensorva::test {
namespace {

// A single fake camera offers YUY2 640x480 and MJPG 320x240, and has Brightness from -64 to 64
// (default 0).
const char* const kOneCamera = R"({"cameras": [
  {"name": "Cam A", "fps": 30,
   "formats": [{"width": 640, "height": 480, "fourcc": "YUY2"}, {"width": 320, "height": 240, "fourcc": "MJPG"}],
   "video_proc_amp": {"Brightness": {"min": -64, "max": 64, "step": 1, "default": 0, "caps": 2}}}]})";

TEST(LensorvaCtl, SendsOneRequestAndPrintsTheResponse)
{
    RunningLensorva lensorva(kOneCamera);
    ASSERT_TRUE(lensorva.Started());
    struct stat info { };
    // lstat checks the socket itself rather than a link target, and mode 0600 leaves it to its
    // owner.
    ASSERT_EQ(::lstat(lensorva.SocketPath().c_str(), &info), 0) << "the socket lives in $XDG_RUNTIME_DIR";
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // An empty object changes nothing and is still answered with one OK status and a trailing
    // newline.
    auto result = lensorva.Ctl({QStringLiteral("{}")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    bool tick = false;
    EXPECT_EQ(ResponseStatuses(result.out, &tick), QStringList{QStringLiteral("OK: Parameters updated")});
    EXPECT_TRUE(tick);
    EXPECT_EQ(result.out.back(), '\n');

    // An unknown command yields an Error status followed by the OK status, yet the exit status
    // stays 0.
    result = lensorva.Ctl({}, R"({"command": "copy"})");
    EXPECT_EQ(result.exitCode, 0) << "the request is read from standard input";
    EXPECT_EQ(ResponseStatuses(result.out),
              (QStringList{QStringLiteral("Error: unknown command copy"), QStringLiteral("OK: Parameters updated")}));

    result = lensorva.Ctl(
        {QStringLiteral("--socket"), QString::fromStdString(lensorva.SocketPath()), QStringLiteral("[1,2]")});
    EXPECT_EQ(result.exitCode, 0);
    // A JSON array is answered with an Exception status, and the exit status is still 0.
    EXPECT_EQ(ResponseStatuses(result.out), QStringList{QStringLiteral("Exception: Invalid class typecast")});

    // An empty argument is sent like any other and rejected by the server as invalid JSON.
    result = lensorva.Ctl({QStringLiteral("")});
    EXPECT_EQ(ResponseStatuses(result.out), QStringList{QStringLiteral("Error: Invalid JSON")});
}

TEST(LensorvaCtl, ExitStatusTellsWhatHappened)
{
    RunningLensorva lensorva(kOneCamera);
    ASSERT_TRUE(lensorva.Started());
    // The request is 8 framing characters plus 8200 x's, which is 8208 bytes and over the
    // 8191-byte limit.
    const QString tooLong = QStringLiteral(R"({"a":"%1"})").arg(QString(8200, u'x'));
    // The statuses are 0 for help, 1 when the request cannot be sent or the socket is absent, and
    // 2 for bad usage: an unknown option, two requests, or --socket without a value.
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
            // Every failing case explains itself on standard error.
            EXPECT_FALSE(result.err.empty());
        }
    }
    EXPECT_NE(lensorva.Ctl({QStringLiteral("--help")}).out.find("Usage: lensorva-ctl"), std::string::npos);
    EXPECT_NE(lensorva.Ctl({tooLong}).err.find("at most 8191"), std::string::npos);
}

TEST(LensorvaCtl, ReadsNoMoreInputThanARequestMayHave)
{
    RunningLensorva lensorva(kOneCamera);
    ASSERT_TRUE(lensorva.Started());
    // A member that names no control: {"#":"xx...x"}
    const auto padded = [](int size) { return "{\"#\":\"" + QByteArray(size - 8, 'x') + "\"}"; };
    auto result = lensorva.Ctl({}, padded(8191));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(ResponseStatuses(result.out), QStringList{QStringLiteral("OK: Parameters updated")});
    result = lensorva.Ctl({}, padded(8192));
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("request too long"), std::string::npos) << result.err;

    // An endless input is not read to its end.
    QProcess ctl;
    // /dev/zero never ends: the tool must stop at the limit and exit 2 well within the 30 s wait.
    ctl.setStandardInputFile(QStringLiteral("/dev/zero"));
    ctl.start(QStringLiteral(LENSORVA_BINARY_DIR "/lensorva-ctl"),
              {QStringLiteral("--socket"), QString::fromStdString(lensorva.SocketPath())});
    ASSERT_TRUE(ctl.waitForFinished(30000)) << "read standard input without end";
    EXPECT_EQ(ctl.exitCode(), 2);
    EXPECT_TRUE(ctl.readAllStandardError().contains("request too long"));
}

// What lensorva-ctl prints when its standard output is a terminal.
std::string OnTerminal(const std::string& socketPath, const QString& request)
{
    // The slave side of a fresh pseudo terminal becomes lensorva-ctl's standard output, so the
    // tool sees a terminal; the master reads what it wrote.
    const platform::UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!master || ::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0) {
        ADD_FAILURE() << "no pseudo terminal";
        return {};
    }
    QProcess ctl;
    ctl.setStandardOutputFile(QString::fromLocal8Bit(::ptsname(master.get())));
    ctl.start(QStringLiteral(LENSORVA_BINARY_DIR "/lensorva-ctl"),
              {QStringLiteral("--socket"), QString::fromStdString(socketPath), request});
    EXPECT_TRUE(ctl.waitForFinished(30000));
    std::string shown;
    char buffer[4096];
    pollfd ready{master.get(), POLLIN, 0};
    // This reads until 200 ms pass with no data, or a read fails.
    while (::poll(&ready, 1, 200) == 1) {
        const ssize_t got = ::read(master.get(), buffer, sizeof buffer);
        if (got <= 0)
            break;
        shown.append(buffer, static_cast<size_t>(got));
    }
    return shown;
}

TEST(LensorvaCtl, ShowsControlCharactersOfAResponseEscapedOnATerminal)
{
    RunningLensorva lensorva(kOneCamera);
    ASSERT_TRUE(lensorva.Started());
    // The value comes back in the error's text; the server escapes C0 controls itself,
    // DEL and the C1 controls (CSI, U+009B, starts a terminal command) it sends as they are.
    const QString request = QStringLiteral(R"({"Brightness": "\u009b2J\u007f\u001b"})");
    const std::string shown = OnTerminal(lensorva.SocketPath(), request);
    EXPECT_NE(shown.find(R"('\u009b2J\u007f\u001b' is not a valid integer value)"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("\xc2\x9b"), std::string::npos);
    EXPECT_EQ(shown.find('\x7f'), std::string::npos);

    // Through a pipe, CSI and DEL come out as raw bytes, and only ESC stays escaped, by the
    // server.
    const auto piped = lensorva.Ctl({request});
    EXPECT_NE(piped.out.find("'\xc2\x9b"
                             "2J\x7f\\u001b'"),
              std::string::npos)
        << "a script gets the bytes as sent: " << piped.out;
}

// A stand-in server in a private folder: it takes each request and answers a second
// later, or never answers at all.
class SlowServer {
public:
    // The folder is made 0700. With answers false no thread serves, so a client's connection waits
    // in the backlog and gets no reply.
    explicit SlowServer(bool answers) : answers_(answers)
    {
        ::chmod(dir_.path().toLocal8Bit().constData(), 0700);
        listener_ = platform::ListenLocal(SocketPath(), 8);
        EXPECT_TRUE(listener_.fd) << std::strerror(listener_.error);
        if (answers_)
            thread_ = std::thread([this] { Serve(); });
    }
    ~SlowServer()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    QString Folder() const { return dir_.path(); }
    std::string SocketPath() const { return dir_.filePath(QStringLiteral("CameraControl_IPC_Server")).toStdString(); }

private:
    void Serve()
    {
        // The 50 ms poll lets the destructor's stop_ be seen within one poll period when no client
        // comes.
        while (!stop_) {
            pollfd ready{listener_.fd.get(), POLLIN, 0};
            if (::poll(&ready, 1, 50) <= 0)
                continue;
            const platform::UniqueFd client(::accept(listener_.fd.get(), nullptr, nullptr));
            char request[8192];
            if (!client || ::recv(client.get(), request, sizeof request, 0) < 0)
                continue;
            // Each reply comes one second late, longer than the 0.2 s time-outs used below.
            std::this_thread::sleep_for(std::chrono::seconds(1));
            const std::string response = R"({"Status":"OK: Parameters updated"})";
            ::send(client.get(), response.data(), response.size(), MSG_NOSIGNAL);
        }
    }

    QTemporaryDir dir_;
    platform::Listener listener_;
    const bool answers_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST(LensorvaCtl, WaitsNoLongerThanItsTimeOutPlusTheRequestedDelay)
{
    const SlowServer silent(false);
    CtlResult result =
        RunCtl(silent.Folder(), {QStringLiteral("--timeout"), QStringLiteral("0.3"), QStringLiteral("{}")});
    EXPECT_EQ(result.exitCode, 1) << "used to wait for ever";
    EXPECT_NE(result.err.find("no response within"), std::string::npos) << result.err;

    // The server answers after a second; the time-out alone is shorter.
    const SlowServer slow(true);
    // A top-level delay_seconds adds its delay to the wait, so the late reply arrives. The key
    // matches in any case, and a string value counts. Duplicate keys add up (0.1 + 5 s). A value
    // too large for the clock removes the limit. Nested, negative or unparsable delays leave the
    // 0.2 s limit, which the late reply misses, giving status 1.
    const std::pair<const char*, int> cases[] = {
        {R"({"delay_seconds": 5})", 0},
        {R"({"Brightness": 3, "DELAY_SECONDS": "5"})", 0},
        {R"({"delay_seconds": 0.1, "delay_seconds": 5})", 0}, // the server waits for each
        {R"({"delay_seconds": 1e300})", 0},                   // beyond any clock: no limit
        {R"({"nested": {"delay_seconds": 5}})", 1},           // only top-level members make it wait
        {R"({"delay_seconds": -5})", 1},
        {R"({"delay_seconds": 5)", 1}, // not JSON: answered at once
    };
    for (const auto& [request, status] : cases) {
        result = RunCtl(slow.Folder(), {QStringLiteral("--timeout=0.2"), QString::fromUtf8(request)});
        EXPECT_EQ(result.exitCode, status) << request << "\n" << result.err;
        if (status == 0) {
            EXPECT_EQ(ResponseStatuses(result.out), QStringList{QStringLiteral("OK: Parameters updated")});
        }
    }

    // Zero, negative, non-numeric, NaN, infinite and empty time-outs are usage errors (status 2),
    // and the message names the option.
    for (const char* bad : {"0", "-1", "soon", "nan", "inf", ""}) {
        result = RunCtl(silent.Folder(), {QStringLiteral("--timeout"), QString::fromUtf8(bad), QStringLiteral("{}")});
        EXPECT_EQ(result.exitCode, 2) << bad;
        EXPECT_NE(result.err.find("--timeout"), std::string::npos) << result.err;
    }
}

TEST(LensorvaCtl, SendsNothingToAServerOfAnotherUser)
{
    // Only root can switch the forked child to user 65534.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a server as another user";
    QTemporaryDir dir;
    const std::string folder = dir.filePath(QStringLiteral("shared")).toStdString();
    ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
    // chmod after mkdir sets 0777 whatever the umask removed, so user 65534 can bind in the shared
    // folder. The parent's 0755 lets that user reach it.
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(dir.path().toLocal8Bit().constData(), 0755), 0);
    const std::string path = folder + "/CameraControl_IPC_Server";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must hold the path and its terminating NUL, which memcpy copies too.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

    // The impostor, as "nobody": exits with the number of request bytes it got (100: no client).
    const pid_t impostor = ::fork();
    ASSERT_GE(impostor, 0);
    if (impostor == 0) {
        // Only system calls here: this process has a single thread copied from a threaded one.
        if (::syscall(SYS_setgroups, 0, nullptr) != 0 || ::syscall(SYS_setgid, 65534) != 0 ||
            ::syscall(SYS_setuid, 65534) != 0)
            ::_exit(101);
        const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0)
            ::_exit(102);
        pollfd ready{fd, POLLIN, 0};
        // With no client within 20 s, the child exits 100.
        if (::poll(&ready, 1, 20000) != 1)
            ::_exit(100);
        const int client = ::accept(fd, nullptr, nullptr);
        // The child waits up to 10 s for data, then reads without blocking. It exits with the
        // count of bytes read, capped at 99, or 0 when nothing came.
        ready = {client, POLLIN, 0};
        ::poll(&ready, 1, 10000);
        char request[8192];
        const ssize_t got = ::recv(client, request, sizeof request, MSG_DONTWAIT);
        if (got > 0) {
            const char answer[] = R"({"Status":"OK: Batch process completed"})";
            ::send(client, answer, sizeof answer - 1, MSG_NOSIGNAL);
        }
        ::_exit(got > 0 ? static_cast<int>(std::min<ssize_t>(got, 99)) : 0);
    }
    // lensorva-ctl runs only once the child's socket file exists.
    ASSERT_TRUE(test::PumpUntil([&] { return QFileInfo::exists(QString::fromStdString(path)); }));

    const CtlResult result = RunCtl({}, {QStringLiteral("--socket"), QString::fromStdString(path),
                                         QStringLiteral(R"({"save_path": "/tmp/x.png"})")});
    // The tool refuses a server of another user: status 1, nothing on standard output, and the
    // foreign user id named in the error.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.empty()) << "the impostor's answer is not printed: " << result.out;
    EXPECT_NE(result.err.find("user id 65534"), std::string::npos) << result.err;
    int status = 0;
    ASSERT_EQ(::waitpid(impostor, &status, 0), impostor);
    ASSERT_TRUE(WIFEXITED(status));
    // An exit of 0 confirms that not one request byte was sent.
    EXPECT_EQ(WEXITSTATUS(status), 0) << "bytes of the request the impostor received";
}

} // namespace
} // namespace lensorva::test

namespace lensorva::test {
namespace {

TEST(LensorvaCtl, ReadsControlsAndCamerasBackAsTablesOrJson)
{
    RunningLensorva lensorva(kOneCamera);
    ASSERT_TRUE(lensorva.Started());
    // 99 is above the maximum, and the listing below shows the stored value as 64.
    ASSERT_EQ(lensorva.Ctl({QStringLiteral(R"({"Brightness": 99})")}).exitCode, 0);

    auto result = lensorva.Ctl({QStringLiteral("--list-controls")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "NAME                     TYPE     VALUE  MIN  MAX  STEP  DEFAULT  AUTO  STATE\n"
                          "VideoProcAmp_Brightness  integer  64     -64  64   1     0        -     active\n");

    // "Bright" matches part of the control's name. --json prints the answer itself: the Controls
    // array and both statuses.
    result = lensorva.Ctl({QStringLiteral("--json"), QStringLiteral("--get"), QStringLiteral("Bright")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find(R"("Controls":[{"name":"VideoProcAmp_Brightness","type":"integer","min":-64,"max":64,)"
                              R"("step":1,"default":0,"value":64,"auto":null,"inactive":false}])"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(ResponseStatuses(result.out), (QStringList{"OK: Controls listed", "OK: Parameters updated"}));

    // When one of several names matches nothing, the exit status is 3, standard output stays
    // empty, and the error goes to standard error.
    result = lensorva.Ctl({QStringLiteral("--get"), QStringLiteral("Bright"), QStringLiteral("Focus")});
    EXPECT_EQ(result.exitCode, 3) << "the answer carried an error";
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "lensorva-ctl: Error: no control matches Focus\n");

    result = lensorva.Ctl({QStringLiteral("--list-cameras")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "   INDEX  NAME   IDENTITY  FORMATS\n"
                          "*  0      Cam A            Res: 640x480 | Format: YUY2 \n"
                          "                           Res: 320x240 | Format: MJPG \n");

    // Each of these is refused as a usage error with status 2: --get without a name,
    // --list-cameras with a request, --json alone, and two list options together.
    for (const QStringList& wrong : {QStringList{"--get"}, QStringList{"--list-cameras", "{}"}, QStringList{"--json"},
                                     QStringList{"--list-controls", "--list-cameras"}}) {
        result = lensorva.Ctl(wrong);
        EXPECT_EQ(result.exitCode, 2) << wrong.join(' ').toStdString();
    }
}

} // namespace
} // namespace lensorva::test
