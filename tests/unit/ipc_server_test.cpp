// SPDX-License-Identifier: GPL-3.0-or-later
#include "ipc/command_error.h"
#include "ipc/ipc_server.h"
#include "ipc/request_text.h"
#include "platform/json_writer.h"
#include "platform/local_socket.h"
#include "support/event_pump.h"
#include "support/socket_client.h"
#include "support/test_support.h"

#include <QFile>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace lensorva {
namespace {

using test::Exchange;
using test::PumpUntil;
using test::WhilePumping;

// Every response ends with this value through options.TickCount, so the expected texts can be
// fixed strings.
constexpr uint32_t kTick = 3000000000u; // above 2^31: must still be written as a positive number

// Builds the whole expected response for a single status: the handler's Status pair followed by
// the TickCount that the server adds last.
std::string Status(const std::string& text)
{
    return "{\"Status\":\"" + text + "\",\"TickCount\":3000000000}";
}

// Each test gets its own temporary socket folder and a context object on the test thread that
// receives the handler calls. It also keeps lists of the log lines and of the requests the handler
// saw.
class IpcServerTest : public testing::Test {
protected:
    // The short retry delay keeps the retry tests quick. The two-second client timeout bounds how
    // long a silent client can hold up the others.
    TIPCServerOptions Options() const
    {
        TIPCServerOptions options;
        options.Folder = dir.path();
        options.TickCount = [] { return kTick; };
        options.ClientTimeoutMs = 2000;
        options.RetryDelayMs = 50;
        return options;
    }

    void Start(TIPCServerOptions options) { Start(std::move(options), Command(), Log()); }
    void Start() { Start(Options()); }
    // Waits up to 5000 ms for the socket file, so no test sends before the server listens.
    void Start(TIPCServerOptions options, TIPCCallback command, TLogCallback log)
    {
        server = std::make_unique<TIPCSrvThread>(QStringLiteral("CameraControl_IPC_Server"), std::move(command),
                                                 std::move(log), &context, std::move(options));
        ASSERT_TRUE(test::WaitForSocket(server->Path(), 5000));
    }

    // The handler records each request as rewritten by WriteJson and logs "handler", so the log
    // order shows whether the request was logged first. A "fail" member makes it add a status and
    // then throw: a TCommandError when its text is "std", otherwise a plain int.
    TIPCCallback Command()
    {
        return [this](const TJsonValue& request, TJsonResponse& response) {
            requests.push_back(WriteJson(request));
            logs << QStringLiteral("handler");
            if (const TJsonValue* fail = request.Find("fail")) {
                response.AddPair(QStringLiteral("Status"), QStringLiteral("OK: before the error"));
                if (fail->text == "std")
                    throw TCommandError(QStringLiteral("'x' is not a valid integer value"));
                throw 42;
            }
            response.AddPair(QStringLiteral("Status"), QStringLiteral("OK: Parameters updated"));
        };
    }
    TLogCallback Log()
    {
        return [this](const QString& message) { logs << message; };
    }

    // The server hands each request to context on this thread, so the event loop must run during
    // the exchange for the handler to answer.
    std::optional<std::string> Send(const std::string& request)
    {
        return WhilePumping([&] { return Exchange(server->Path(), request); });
    }

    QTemporaryDir dir;
    QObject context;
    QStringList logs;
    std::vector<std::string> requests;
    // Declared last so it is destroyed first, stopping the server before the folder, context and
    // lists it uses go away.
    std::unique_ptr<TIPCSrvThread> server;
};

// Each connection carries one request and gets one response. The handler sees the compact rewrite,
// while the log shows the raw text.
TEST_F(IpcServerTest, AnswersOneRequestPerConnectionAndLogsIt)
{
    Start();
    EXPECT_EQ(Send(R"({"Brightness": 120})"), Status("OK: Parameters updated"));
    EXPECT_EQ(Send("{}"), Status("OK: Parameters updated"));
    EXPECT_EQ(requests, (std::vector<std::string>{R"({"Brightness":120})", "{}"}));
    const QString path = QString::fromStdString(server->Path());
    EXPECT_EQ(path, dir.filePath(QStringLiteral("CameraControl_IPC_Server")));
    // Log lines reach the list through the event loop, so the test pumps until all five have
    // arrived.
    PumpUntil([&] { return logs.size() >= 5; });
    EXPECT_EQ(logs, (QStringList{QStringLiteral("IPC Server: Thread started on ") + path,
                                 QStringLiteral("IPC In: {\"Brightness\": 120}"), QStringLiteral("handler"),
                                 QStringLiteral("IPC In: {}"), QStringLiteral("handler")}))
        << "each request is logged before its handler runs";

    // The socket file must be a socket with mode 0600, readable and writable only by its owner.
    struct stat info { };
    ASSERT_EQ(::lstat(server->Path().c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Terminate also removes the socket file.
    server->Terminate();
    EXPECT_NE(::access(path.toLocal8Bit().constData(), F_OK), 0) << "the socket file goes with the server";
}

// Text that does not parse gets "Error: Invalid JSON", and valid JSON that is not an object gets
// "Exception: Invalid class typecast". In neither case is the handler called, so only the last
// case reaches requests.
TEST_F(IpcServerTest, JudgesTheTextBeforeCallingTheHandler)
{
    Start();
    const std::pair<std::string, std::string> cases[] = {
        {"", Status("Error: Invalid JSON")},
        {"   ", Status("Error: Invalid JSON")},
        {"{} {}", Status("Error: Invalid JSON")},
        {"{\"a\":", Status("Error: Invalid JSON")},
        {"\xEF\xBB\xBF{}", Status("Error: Invalid JSON")},
        {std::string(600, '[') + std::string(600, ']'), Status("Error: Invalid JSON")},
        {"[1,2]", Status("Exception: Invalid class typecast")},
        {"\"text\"", Status("Exception: Invalid class typecast")},
        {"null", Status("Exception: Invalid class typecast")},
        {" \n{}\t", Status("OK: Parameters updated")},
    };
    // The 600 nested arrays in the cases exceed ParseJson's 512-level limit and so count as
    // invalid JSON.
    for (const auto& [request, response] : cases)
        EXPECT_EQ(Send(request), response) << request.substr(0, 20);
    EXPECT_EQ(requests.size(), 1u);
}

// 8191 bytes is the largest request accepted. Larger ones get no answer (nullopt) and are not
// logged, and the server keeps serving.
TEST_F(IpcServerTest, TakesRequestsUpTo8191Bytes)
{
    Start();
    // Builds {"a":"xx..."} of exactly size bytes: 6 opening bytes, size-8 letters and 2 closing
    // bytes. For example, size 10 gives {"a":"xx"}.
    auto request = [](std::size_t size) {
        std::string text = R"({"a":")";
        text += std::string(size - text.size() - 2, 'x');
        return text + "\"}";
    };
    EXPECT_EQ(Send(request(8191)), Status("OK: Parameters updated"));
    EXPECT_EQ(Send(request(8192)), std::nullopt);
    EXPECT_EQ(Send(request(100000)), std::nullopt);
    EXPECT_EQ(Send("{}"), Status("OK: Parameters updated")) << "the server goes on after a refused request";
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].size(), 8191u);
    PumpUntil([&] { return logs.size() >= 5; });
    EXPECT_EQ(logs.filter(QStringLiteral("IPC In:")).size(), 2) << "a refused request is not logged";
}

// Requests end at the first zero byte, and each malformed UTF-8 piece decodes to U+FFFD before
// parsing.
TEST_F(IpcServerTest, CutsAtTheFirstZeroByteAndDecodesMalformedUtf8)
{
    Start();
    // 14 bytes: the 7 of {"a":1}, a zero byte, and 6 more that are ignored.
    EXPECT_EQ(Send(std::string("{\"a\":1}\0{\"b\":2", 14)), Status("OK: Parameters updated"));
    // \xFF and the truncated \xC3 each become one U+FFFD, which the handler sees as the bytes EF
    // BF BD twice; "(" is kept.
    EXPECT_EQ(Send("{\"a\":\"\xFF\xC3(\"}"), Status("OK: Parameters updated"));
    EXPECT_EQ(Send("\xFF{}"), Status("Error: Invalid JSON")) << "U+FFFD is no white space";
    // The message decodes to nothing and is logged as "IPC In: " with no text after it.
    EXPECT_EQ(Send(std::string("\0{}", 3)), Status("Error: Invalid JSON")) << "a zero byte first leaves nothing";
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], R"({"a":1})");
    EXPECT_EQ(requests[1], "{\"a\":\"\xEF\xBF\xBD\xEF\xBF\xBD(\"}");
    PumpUntil([&] { return logs.filter(QStringLiteral("IPC In:")).size() >= 4; });
    EXPECT_EQ(logs.filter(QStringLiteral("IPC In:")),
              (QStringList{QStringLiteral("IPC In: {\"a\":1}"), QStringLiteral("IPC In: {\"a\":\"\uFFFD\uFFFD(\"}"),
                           QStringLiteral("IPC In: \uFFFD{}"), QStringLiteral("IPC In: ")}));
}

// Statuses added before the throw are kept. The error follows as "Exception: " plus the
// TCommandError text, or "Unknown error" for any other type, and TickCount still ends the
// response.
TEST_F(IpcServerTest, AnErrorInTheHandlerComesBackAfterItsStatuses)
{
    Start();
    EXPECT_EQ(Send(R"({"fail":"std"})"), "{\"Status\":\"OK: before the error\","
                                         "\"Status\":\"Exception: 'x' is not a valid integer value\","
                                         "\"TickCount\":3000000000}");
    EXPECT_EQ(Send(R"({"fail":1})"), "{\"Status\":\"OK: before the error\","
                                     "\"Status\":\"Exception: Unknown error\",\"TickCount\":3000000000}");
    EXPECT_EQ(Send("{}"), Status("OK: Parameters updated"));
}

// With null callbacks, the response holds only TickCount, and the object check still answers a
// non-object request.
TEST_F(IpcServerTest, WorksWithoutCallbacks)
{
    Start(Options(), nullptr, nullptr);
    EXPECT_EQ(Send(R"({"Brightness":1})"), "{\"TickCount\":3000000000}");
    EXPECT_EQ(Send("[1]"), Status("Exception: Invalid class typecast"));
}

// Six clients connect at once from separate threads; each gets its own full answer, and the
// handler sees all six requests.
TEST_F(IpcServerTest, ServesClientsOneAfterAnother)
{
    Start();
    // The futures block inside WhilePumping, so the event loop keeps delivering requests to the
    // handler in the meantime.
    auto results = WhilePumping([&] {
        std::vector<std::future<std::optional<std::string>>> clients;
        for (int i = 0; i < 6; ++i)
            clients.push_back(std::async(
                std::launch::async, [&, i] { return Exchange(server->Path(), "{\"n\":" + std::to_string(i) + "}"); }));
        std::vector<std::optional<std::string>> answers;
        for (auto& client : clients)
            answers.push_back(client.get());
        return answers;
    });
    for (const auto& answer : results)
        EXPECT_EQ(answer, Status("OK: Parameters updated"));
    EXPECT_EQ(requests.size(), 6u);
}

// A client that connects and sends nothing is dropped after ClientTimeoutMs, so the next client
// gets served instead of waiting behind it.
TEST_F(IpcServerTest, ClosesAStalledClientSoOthersGetServed)
{
    TIPCServerOptions options = Options();
    options.ClientTimeoutMs = 200;
    Start(options);
    int error = 0;
    platform::UniqueFd stalled = platform::ConnectLocal(server->Path(), error);
    ASSERT_TRUE(stalled);
    EXPECT_EQ(Send("{}"), Status("OK: Parameters updated")) << "served once the stalled client was dropped";
    char byte;
    // recv returning 0 means the server closed the connection without writing anything.
    EXPECT_EQ(::recv(stalled.get(), &byte, 1, 0), 0) << "the stalled client got no response";
    // The timeout value in the logged line comes from the options.
    PumpUntil([&] { return !logs.filter(QStringLiteral("IPC Error: No request")).isEmpty(); });
    EXPECT_EQ(logs.filter(QStringLiteral("IPC Error:")),
              QStringList{QStringLiteral("IPC Error: No request within 200 ms, connection closed")});
}

// Clients that connect and leave without a request are dropped silently; only the real request is
// logged.
TEST_F(IpcServerTest, AClientThatLeavesWithoutARequestIsNotLogged)
{
    Start();
    for (int i = 0; i < 3; ++i) {
        int error = 0;
        // The returned handle is discarded at the end of the statement without anything being
        // sent.
        platform::ConnectLocal(server->Path(), error);
    }
    EXPECT_EQ(Send("{}"), Status("OK: Parameters updated"));
    PumpUntil([&] { return logs.size() >= 3; });
    EXPECT_EQ(logs.filter(QStringLiteral("IPC In:")), QStringList{QStringLiteral("IPC In: {}")});
}

// A second server with the same name finds the address in use. It logs the CreatePipe failure with
// EADDRINUSE and retries every RetryDelayMs, and three such lines show that it keeps retrying.
TEST_F(IpcServerTest, RetriesWhileAnotherServerHoldsTheSocketAndReplacesAStaleOne)
{
    Start();
    QStringList secondLogs;
    auto second = std::make_unique<TIPCSrvThread>(
        QStringLiteral("CameraControl_IPC_Server"), Command(), [&](const QString& message) { secondLogs << message; },
        &context, Options());
    const QString failure = QStringLiteral("IPC Error: CreatePipe failed. Code: %1").arg(EADDRINUSE);
    ASSERT_TRUE(PumpUntil([&] { return secondLogs.count(failure) >= 3; })) << secondLogs.join(u'\n').toStdString();
    EXPECT_EQ(Send("{}"), Status("OK: Parameters updated")) << "the first server is undisturbed";

    // A crashed server leaves its socket file behind: nobody answers on it.
    server.reset();
    {
        // The socket is bound but never listens, so it leaves a socket file that nobody answers
        // on. The retrying second server must replace that file and start answering.
        platform::UniqueFd leftOver(::socket(AF_UNIX, SOCK_SEQPACKET, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, second->Path().c_str());
        ASSERT_EQ(::bind(leftOver.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    ASSERT_TRUE(test::WaitForSocket(second->Path(), 5000)) << "the second server took the stale socket over";
    EXPECT_EQ(WhilePumping([&] { return Exchange(second->Path(), "{}"); }), Status("OK: Parameters updated"));
}

// When the path holds a regular file, a symbolic link or a folder, the server reports the reason
// once through GaveUp, logs it once, stops retrying and leaves the object as it was.
TEST_F(IpcServerTest, GivesUpOnceWhenThePathIsTakenByWhatIsNoSocket)
{
    const std::string path = dir.filePath(QStringLiteral("CameraControl_IPC_Server")).toStdString();
    const std::string elsewhere = dir.filePath(QStringLiteral("elsewhere")).toStdString();
    const struct {
        const char* kind;
        std::function<void()> make;
        // Each case makes the object and supplies a check, run on lstat of the path afterwards,
        // that the object keeps its type (and, for the file, its 4-byte size).
        std::function<bool(const struct stat&)> unchanged;
    } cases[] = {
        {"a regular file", [&] { test::WriteFile(dir, "CameraControl_IPC_Server", "mine"); },
         [](const struct stat& info) { return S_ISREG(info.st_mode) && info.st_size == 4; }},
        {"a symbolic link", [&] { ASSERT_EQ(::symlink(elsewhere.c_str(), path.c_str()), 0); },
         [](const struct stat& info) { return S_ISLNK(info.st_mode); }},
        {"a folder", [&] { ASSERT_EQ(::mkdir(path.c_str(), 0700), 0); },
         [](const struct stat& info) { return S_ISDIR(info.st_mode); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        c.make();
        logs.clear();
        QStringList told;
        TIPCServerOptions options = Options();
        // With 10 ms retries, the 200 ms wait below spans twenty retry periods.
        options.RetryDelayMs = 10;
        options.GaveUp = [&](const QString& reason) { told << reason; };
        server = std::make_unique<TIPCSrvThread>(QStringLiteral("CameraControl_IPC_Server"), Command(), Log(), &context,
                                                 options);
        const QString reason = QString::fromStdString(path) + QStringLiteral(" is ") + QString::fromLatin1(c.kind) +
                               QStringLiteral(", not a socket");
        ASSERT_TRUE(PumpUntil([&] { return !told.isEmpty(); }));
        // Twenty retry periods: a server that retried would have logged again by now.
        PumpUntil([] { return false; }, std::chrono::milliseconds(200));
        EXPECT_EQ(told, QStringList{reason});
        EXPECT_EQ(logs.filter(QStringLiteral("IPC Error")),
                  QStringList{QStringLiteral("IPC Error: ") + reason +
                              QStringLiteral("; it was left alone and the remote control is off")});
        server.reset();
        struct stat info { };
        // lstat does not follow links, so the symbolic link itself is what gets checked.
        ASSERT_EQ(::lstat(path.c_str(), &info), 0);
        EXPECT_TRUE(c.unchanged(info)) << "left as it was";
        // QFile::remove deletes the file or the link and rmdir deletes the folder, clearing the
        // path for the next case.
        QFile::remove(QString::fromStdString(path));
        ::rmdir(path.c_str());
    }
}

// The response goes out as one message. A 100 KiB status fits and arrives whole. At 300 KiB and 4
// MiB the whole answer is replaced by a single status naming its size, and the size is logged.
TEST_F(IpcServerTest, AnAnswerTooLargeForOneMessageIsReplacedByTheReason)
{
    std::size_t statusBytes = 0;
    TIPCCallback command = [&](const TJsonValue&, TJsonResponse& response) {
        response.AddPair(QStringLiteral("Status"), QStringLiteral("OK: listed"));
        response.AddPair(QStringLiteral("Status"), QString(static_cast<qsizetype>(statusBytes), u'x'));
    };
    Start(Options(), command, Log());
    // The envelope around the long status: {"Status":"OK: listed","Status":"...","TickCount":3000000000}
    const std::size_t envelope = Status("OK: listed").size() + std::string(R"(,"Status":"")").size();
    for (const std::size_t bytes : {std::size_t{100} * 1024, std::size_t{300} * 1024, std::size_t{4} << 20}) {
        statusBytes = bytes;
        const auto answer = Send("{}");
        ASSERT_TRUE(answer) << bytes;
        if (bytes < 200 * 1024) {
            EXPECT_EQ(answer->size(), envelope + bytes) << "a long answer that fits arrives whole";
            continue;
        }
        EXPECT_EQ(
            *answer,
            Status(QStringLiteral("Exception: response too large (%1 bytes)").arg(envelope + bytes).toStdString()));
        const QString line =
            QStringLiteral("IPC Error: Response of %1 bytes too large for one message").arg(envelope + bytes);
        EXPECT_TRUE(PumpUntil([&] { return logs.contains(line); })) << line.toStdString();
    }
}

// The request is read and handed to a context whose thread has not started its event loop.
// Terminate must still return, and the client must get no answer.
TEST_F(IpcServerTest, StopsWhileARequestWaitsForTheGuiThread)
{
    // The "GUI thread" here is one whose event loop runs only after the stop.
    QThread gui;
    QObject guiContext;
    // On a thread that has not started, queued calls to guiContext wait until gui.start().
    guiContext.moveToThread(&gui);
    server = std::make_unique<TIPCSrvThread>(QStringLiteral("CameraControl_IPC_Server"), Command(), Log(), &guiContext,
                                             Options());
    ASSERT_TRUE(test::WaitForSocket(server->Path(), 5000));
    auto client = std::async(std::launch::async, [&] { return Exchange(server->Path(), "{}"); });
    std::this_thread::sleep_for(
        std::chrono::milliseconds(200)); // the request is queued by now (either way it must not run)
    server->Terminate();
    EXPECT_EQ(client.get(), std::nullopt);

    // Starting the thread now runs any call still queued. The quit is queued after those calls, so
    // an empty requests list shows that the abandoned request was dropped, not run late.
    gui.start();
    QMetaObject::invokeMethod(
        &guiContext, [&] { gui.quit(); }, Qt::QueuedConnection);
    ASSERT_TRUE(gui.wait(10000));
    EXPECT_TRUE(requests.empty()) << "an abandoned request is not executed later";
    EXPECT_EQ(logs.filter(QStringLiteral("IPC In:")), QStringList{QStringLiteral("IPC In: {}")});
}

TEST_F(IpcServerTest, StopsFromInsideTheRequestItWaitsFor)
{
    // Terminate is called on the server from inside its own handler. The call returns and the
    // handler runs to its end, but no response is sent.
    TIPCCallback command = [this](const TJsonValue&, TJsonResponse& response) {
        server->Terminate(); // what closing the window during a request does
        response.AddPair(QStringLiteral("Status"), QStringLiteral("OK: Parameters updated"));
        requests.push_back("done");
    };
    Start(Options(), command, Log());
    EXPECT_EQ(Send("{}"), std::nullopt);
    EXPECT_EQ(requests, std::vector<std::string>{"done"});
}

// Runs `client` in a child process under the user id of "nobody"; its exit status.
int AsNobody(const std::function<int()>& client)
{
    // The child drops to group and user 65534 and exits 9 if that fails; otherwise it exits with
    // the client's result.
    const pid_t child = ::fork();
    if (child == 0) {
        // Only system calls here: this process has a single thread copied from a threaded one.
        if (::syscall(SYS_setgroups, 0, nullptr) != 0 || ::syscall(SYS_setgid, 65534) != 0 ||
            ::syscall(SYS_setuid, 65534) != 0)
            ::_exit(9);
        ::_exit(client());
    }
    // The parent keeps pumping the event loop while polling with WNOHANG, so log lines from the
    // server go on arriving. An abnormal exit maps to -1.
    int status = 0;
    test::PumpUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; });
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(IpcServerTest, RefusesClientsOfAnotherUser)
{
    // Only root can switch to user 65534, so the test is skipped otherwise.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a client as another user";
    Start();
    const std::string path = server->Path();
    // 0: closed without a response, 1: answered, 2: could not connect.
    auto client = [path] {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path.c_str());
        const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            return 2;
        // A ten-second receive timeout stops a server that neither answers nor closes from hanging
        // the child.
        timeval timeout{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        ::send(fd, "{}", 2, MSG_NOSIGNAL);
        char buffer[256];
        return ::recv(fd, buffer, sizeof buffer, 0) > 0 ? 1 : 0;
    };
    // Mode 0711 lets other users reach the socket path through the folder, so this refusal comes
    // from the socket file's own 0600 mode.
    ASSERT_EQ(::chmod(dir.path().toLocal8Bit().constData(), 0711), 0);
    EXPECT_EQ(AsNobody(client), 2) << "the socket file is private to its user";

    // With the file open to all, the connection succeeds. The server itself must refuse the client
    // by its user id, closing without a reply and logging that id.
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0); // as if someone loosened the file's mode
    EXPECT_EQ(AsNobody(client), 0);
    ASSERT_TRUE(PumpUntil([&] { return !logs.filter(QStringLiteral("Refused")).isEmpty(); }));
    EXPECT_EQ(logs.filter(QStringLiteral("Refused")),
              QStringList{QStringLiteral("IPC Error: Refused a client of user id 65534")});
    EXPECT_TRUE(requests.empty());
    // This test runs as root, which the server still serves.
    EXPECT_EQ(Send("{}"), Status("OK: Parameters updated")) << "root and the same user are served";
}

// PreparePrivateFolder returns 0 on success. It creates a missing folder as 0700, tightens the
// caller's own existing folder to 0700, and returns ENOTDIR for a symbolic link and EPERM for a
// folder owned by another user.
TEST(PrivateSocketFolder, IsCreatedPrivateAndOnlyTrustedWhenOurs)
{
    QTemporaryDir base;
    const std::string fresh = base.filePath(QStringLiteral("lensorva-fresh")).toStdString();
    ASSERT_EQ(platform::PreparePrivateFolder(fresh), 0);
    struct stat info { };
    ASSERT_EQ(::lstat(fresh.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);

    const std::string loose = base.filePath(QStringLiteral("lensorva-loose")).toStdString();
    // mkdir's mode is reduced by the umask, so the chmod after it sets 0777 exactly.
    ASSERT_EQ(::mkdir(loose.c_str(), 0777), 0);
    ::chmod(loose.c_str(), 0777);
    ASSERT_EQ(platform::PreparePrivateFolder(loose), 0);
    ASSERT_EQ(::lstat(loose.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u) << "our own folder is made private again";

    const std::string link = base.filePath(QStringLiteral("lensorva-link")).toStdString();
    ASSERT_EQ(::symlink(fresh.c_str(), link.c_str()), 0);
    EXPECT_EQ(platform::PreparePrivateFolder(link), ENOTDIR);

    if (::geteuid() == 0) {
        const std::string foreign = base.filePath(QStringLiteral("lensorva-foreign")).toStdString();
        ASSERT_EQ(::mkdir(foreign.c_str(), 0700), 0);
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
        EXPECT_EQ(platform::PreparePrivateFolder(foreign), EPERM) << "a folder another user made first";
    }
}

// What the client trusts in the shared /tmp: the server's conditions, checked without changing anything.
TEST(PrivateSocketFolder, TheClientTrustsOnlyAPrivateFolderOfItsOwn)
{
    // CheckPrivateFolder only inspects. A 0700 folder of the caller's gives 0; modes 0777 and 0755
    // give EACCES, a link or a file ENOTDIR, a missing path ENOENT, and a foreign owner EPERM.
    QTemporaryDir base;
    const auto make = [&](const char* name, mode_t mode) {
        const std::string path = base.filePath(QString::fromUtf8(name)).toStdString();
        EXPECT_EQ(::mkdir(path.c_str(), mode), 0);
        EXPECT_EQ(::chmod(path.c_str(), mode), 0);
        return path;
    };
    const std::string good = make("good", 0700);
    const std::string link = base.filePath(QStringLiteral("link")).toStdString();
    ASSERT_EQ(::symlink(good.c_str(), link.c_str()), 0);
    const std::string file = test::WriteFile(base, "file", "x");
    std::vector<std::pair<std::string, int>> cases = {
        {good, 0},
        {make("open", 0777), EACCES},
        {make("readable", 0755), EACCES},
        {link, ENOTDIR},
        {file, ENOTDIR},
        {base.filePath(QStringLiteral("absent")).toStdString(), ENOENT},
    };
    if (::geteuid() == 0) {
        const std::string foreign = make("foreign", 0700);
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
        cases.emplace_back(foreign, EPERM);
    }
    // The mode is read with lstat before and after each check, so a check that also changed the
    // folder would fail here.
    for (const auto& [path, expected] : cases) {
        struct stat before { };
        ::lstat(path.c_str(), &before);
        EXPECT_EQ(platform::CheckPrivateFolder(path), expected) << path;
        struct stat after { };
        ::lstat(path.c_str(), &after);
        EXPECT_EQ(after.st_mode, before.st_mode) << path << " must not be changed";
    }
}

// $XDG_RUNTIME_DIR holds the socket only when nobody else could have put a socket of theirs there.
TEST(RuntimeSocketFolder, IsUsedOnlyWhenOursAndClosedToOthers)
{
    // DefaultSocketFolder uses $XDG_RUNTIME_DIR only for a real folder owned by the caller with no
    // write bit for group or others; read bits are allowed. Otherwise it falls back to
    // /tmp/lensorva-<euid> and records the refused path.
    QTemporaryDir base;
    const auto make = [&](const char* name, mode_t mode) {
        const std::string path = base.filePath(QString::fromUtf8(name)).toStdString();
        // mkdir uses 0700, and chmod then sets the exact mode, sticky bit included, whatever the
        // umask.
        EXPECT_EQ(::mkdir(path.c_str(), 0700), 0);
        EXPECT_EQ(::chmod(path.c_str(), mode), 0);
        return path;
    };
    const std::string good = make("good", 0700);
    const std::string link = base.filePath(QStringLiteral("link")).toStdString();
    ASSERT_EQ(::symlink(good.c_str(), link.c_str()), 0);
    std::vector<std::pair<std::string, bool>> cases = {
        {good, true},
        {make("readable", 0755), true},
        {make("group-readable", 0750), true},
        {make("group-writable", 0770), false},
        {make("others-writable", 0703), false},
        {make("open", 0777), false},
        {make("sticky", 01777), false},
        {link, false},
        {test::WriteFile(base, "file", "x"), false},
        {base.filePath(QStringLiteral("absent")).toStdString(), false},
    };
    if (::geteuid() == 0) {
        const std::string foreign = make("foreign", 0700);
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
        cases.emplace_back(foreign, false);
    }
    // The variable is saved here and restored at the end, so later tests see the environment
    // unchanged.
    const char* before = std::getenv("XDG_RUNTIME_DIR");
    const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
    const std::string fallback = "/tmp/lensorva-" + std::to_string(::geteuid());
    for (const auto& [path, used] : cases) {
        ::setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
        const platform::SocketFolder folder = platform::DefaultSocketFolder();
        EXPECT_EQ(folder.path, used ? path : fallback) << path;
        EXPECT_EQ(folder.privateFallback, !used) << path;
        EXPECT_EQ(folder.refusedRuntimeFolder, used ? std::string() : path) << path;
    }
    ::setenv("XDG_RUNTIME_DIR", "", 1);
    EXPECT_EQ(platform::DefaultSocketFolder().path, fallback);
    EXPECT_EQ(platform::DefaultSocketFolder().refusedRuntimeFolder, "") << "unset is no refusal";
    if (saved)
        ::setenv("XDG_RUNTIME_DIR", saved->c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
}

// DecodeRequestText stops at the first zero byte, keeps a UTF-8 byte order mark as U+FEFF, and
// turns an incomplete trailing sequence into U+FFFD.
TEST(DecodeRequestText, CutsAtZeroAndKeepsAByteOrderMark)
{
    EXPECT_EQ(DecodeRequestText("ab\0cd", 5), QStringLiteral("ab"));
    EXPECT_EQ(DecodeRequestText("\xEF\xBB\xBF{}", 5), QStringLiteral("\uFEFF{}"));
    EXPECT_EQ(DecodeRequestText("\xC3\xA9\xC3", 3), QStringLiteral("é\uFFFD"));
    // An empty message may come without a buffer (UBSan flags memchr on a null pointer).
    EXPECT_EQ(DecodeRequestText(nullptr, 0), QString());
}

} // namespace
} // namespace lensorva
