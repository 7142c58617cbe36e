// SPDX-License-Identifier: GPL-3.0-or-later
#include "ipc/ipc_server.h"

#include "ipc/request_text.h"
#include "platform/json_reader.h"
#include "platform/tick_count.h"

#include <QMetaObject>
#include <QObject>

#include <cerrno>
#include <cstring>
#include <future>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lensorva {

namespace {

constexpr int kListenBacklog = 16;
// Pause after an accept that failed for want of resources, so the loop does not spin.
constexpr int kAcceptFailurePauseMs = 100;

const QString kStatus = QStringLiteral("Status");

int PollRetrying(pollfd* fds, nfds_t count, int timeoutMs)
{
    int result;
    do
        result = ::poll(fds, count, timeoutMs);
    while (result < 0 && errno == EINTR);
    return result;
}

// True when the other end has closed (a read of 0 bytes was its end, not an empty message).
bool PeerHungUp(int fd)
{
    pollfd entry{fd, POLLIN, 0};
    return PollRetrying(&entry, 1, 0) > 0 && (entry.revents & POLLHUP);
}

// One message; false with errno set when it was not sent.
bool SendMessage(int fd, const std::string& bytes)
{
    ssize_t sent;
    do
        sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent >= 0;
}

// What stands at `path`, for a log line: "a regular file", "a symbolic link", ...
QString KindOfFile(const std::string& path)
{
    struct stat info { };
    if (::lstat(path.c_str(), &info) != 0)
        return QStringLiteral("nothing that can be read");
    if (S_ISREG(info.st_mode))
        return QStringLiteral("a regular file");
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("a symbolic link");
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("a named pipe");
    return QStringLiteral("another kind of file");
}

// Why the socket can never be made, for errors that waiting does not mend; empty for others.
QString PermanentProblem(int error, const std::string& folder, bool privateFolder, const std::string& path)
{
    if (error == ENOTSOCK)
        return QString::fromStdString(path) + QStringLiteral(" is ") + KindOfFile(path) +
               QStringLiteral(", not a socket");
    if (privateFolder && error == ENOTDIR)
        return QString::fromStdString(folder) + QStringLiteral(" is ") + KindOfFile(folder) +
               QStringLiteral(", not a private folder");
    if (privateFolder && error == EPERM)
        return QString::fromStdString(folder) + QStringLiteral(" belongs to another user");
    return {};
}

// Reads what the client sent beyond its request: closing with unread data would make
// the client's read of the response fail with ECONNRESET.
void DrainClient(int fd)
{
    char discard[4096];
    while (::recv(fd, discard, sizeof discard, MSG_DONTWAIT | MSG_TRUNC) > 0) { }
}

} // namespace

void AppendExceptionStatus(const std::exception_ptr& error, TJsonResponse& Res)
{
    QString message = QStringLiteral("Unknown error");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
    }
    Res.AddPair(kStatus, QStringLiteral("Exception: ") + message);
}

TIPCSrvThread::TIPCSrvThread(QString APipeName, TIPCCallback ACommandCallback, TLogCallback ALogCallback,
                             QObject* AGuiContext, TIPCServerOptions AOptions)
    : FPipeName(std::move(APipeName)), FOnCommand(std::move(ACommandCallback)), FLogProc(std::move(ALogCallback)),
      FGuiContext(AGuiContext), FOptions(std::move(AOptions)), FWakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (FOptions.Folder.isEmpty()) {
        const platform::SocketFolder folder = platform::DefaultSocketFolder();
        FFolder = folder.path;
        FPrivateFolder = folder.privateFallback;
        FRefusedRuntimeFolder = folder.refusedRuntimeFolder;
    } else {
        FFolder = FOptions.Folder.toStdString();
    }
    FPath = platform::SocketPath(FFolder, FPipeName.toStdString());
    const bool started = FThread.Start([this](std::stop_token stop) { Execute(stop); },
                                       [this] {
                                           const uint64_t one = 1;
                                           [[maybe_unused]] const auto written =
                                               ::write(FWakeFd.get(), &one, sizeof one);
                                       });
    if (!started)
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}

TIPCSrvThread::~TIPCSrvThread()
{
    Terminate();
}

void TIPCSrvThread::Terminate()
{
    FThread.Stop();
}

uint32_t TIPCSrvThread::TickCount() const
{
    return FOptions.TickCount ? FOptions.TickCount() : GetTickCount();
}

void TIPCSrvThread::DoLog(const QString& Msg)
{
    if (!FLogProc)
        return;
    QMetaObject::invokeMethod(
        FGuiContext,
        [log = FLogProc, Msg] {
            try {
                log(Msg);
            } catch (...) {
                // A log line is not worth ending the program for.
            }
        },
        Qt::QueuedConnection);
}

void TIPCSrvThread::GiveUp(const QString& reason)
{
    DoLog(QStringLiteral("IPC Error: ") + reason + QStringLiteral("; it was left alone and the remote control is off"));
    if (!FOptions.GaveUp)
        return;
    QMetaObject::invokeMethod(
        FGuiContext,
        [told = FOptions.GaveUp, reason] {
            try {
                told(reason);
            } catch (...) {
                // The log line has said it already.
            }
        },
        Qt::QueuedConnection);
}

bool TIPCSrvThread::WaitForStop(int ms)
{
    pollfd entry{FWakeFd.get(), POLLIN, 0};
    PollRetrying(&entry, 1, ms);
    return FStop.stop_requested();
}

void TIPCSrvThread::Execute(std::stop_token stop)
{
    FStop = std::move(stop);
    if (!FRefusedRuntimeFolder.empty())
        DoLog(QStringLiteral("IPC Server: $XDG_RUNTIME_DIR ") + QString::fromStdString(FRefusedRuntimeFolder) +
              QStringLiteral(" is not a folder of this user closed to others; the socket goes to ") +
              QString::fromStdString(FFolder));
    DoLog(QStringLiteral("IPC Server: Thread started on ") + QString::fromStdString(FPath));
    while (!FStop.stop_requested()) {
        int error = FPrivateFolder ? platform::PreparePrivateFolder(FFolder) : 0;
        platform::Listener listener;
        if (error == 0) {
            listener = platform::ListenLocal(FPath, kListenBacklog);
            error = listener.error;
        }
        if (!listener.fd) {
            // Retrying every 2 s would never mend these; the operator has to.
            if (const QString problem = PermanentProblem(error, FFolder, FPrivateFolder, FPath); !problem.isEmpty()) {
                GiveUp(problem);
                WaitForStop(-1);
                break;
            }
            DoLog(QStringLiteral("IPC Error: CreatePipe failed. Code: %1").arg(error));
            WaitForStop(FOptions.RetryDelayMs);
            continue;
        }
        ::fcntl(listener.fd.get(), F_SETFL, ::fcntl(listener.fd.get(), F_GETFL) | O_NONBLOCK);
        ServeOn(listener.fd.get());
        listener.fd.reset();
        platform::RemoveSocketFile(FPath, listener.device, listener.inode);
    }
}

void TIPCSrvThread::ServeOn(int listener)
{
    while (!FStop.stop_requested()) {
        pollfd entries[2] = {{listener, POLLIN, 0}, {FWakeFd.get(), POLLIN, 0}};
        if (PollRetrying(entries, 2, -1) < 0 || (entries[1].revents & POLLIN))
            break;
        platform::UniqueFd client(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
        if (!client) {
            if (errno != EAGAIN && errno != EINTR && errno != ECONNABORTED)
                WaitForStop(kAcceptFailurePauseMs);
            continue;
        }
        ServeClient(client.get());
    }
}

void TIPCSrvThread::ServeClient(int fd)
{
    // The socket file is private already; this also refuses clients that reach it
    // through a loosened mode or a passed-on descriptor.
    const std::optional<uid_t> peer = platform::PeerUid(fd);
    if (!peer || (*peer != ::geteuid() && *peer != 0)) {
        DoLog(QStringLiteral("IPC Error: Refused a client of user id %1")
                  .arg(peer ? QString::number(*peer) : QStringLiteral("unknown")));
        return;
    }

    pollfd entries[2] = {{fd, POLLIN, 0}, {FWakeFd.get(), POLLIN, 0}};
    const int ready = PollRetrying(entries, 2, FOptions.ClientTimeoutMs);
    if (ready < 0 || (entries[1].revents & POLLIN))
        return;
    if (ready == 0) {
        DoLog(QStringLiteral("IPC Error: No request within %1 ms, connection closed").arg(FOptions.ClientTimeoutMs));
        return;
    }

    char buffer[kMaxRequestBytes + 1];
    // MSG_TRUNC: the length of the whole message, also of one longer than the buffer.
    const ssize_t length = ::recv(fd, buffer, sizeof buffer, MSG_TRUNC | MSG_DONTWAIT);
    if (length < 0 || static_cast<std::size_t>(length) > kMaxRequestBytes)
        return;
    if (length == 0 && PeerHungUp(fd))
        return;

    const QString text = DecodeRequestText(buffer, static_cast<std::size_t>(length));
    DoLog(QStringLiteral("IPC In: ") + text);
    TJsonResponse response;
    if (!Respond(text, fd, response))
        return;
    const uint32_t tick = TickCount();
    response.AddNumber(QStringLiteral("TickCount"), tick);

    const std::string bytes = response.ToJsonText();
    timeval timeout{FOptions.ClientTimeoutMs / 1000, (FOptions.ClientTimeoutMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    // A client that has gone gets nothing; that is not our failure.
    if (!SendMessage(fd, bytes) && errno == EMSGSIZE) {
        // One message holds no more than the socket's send buffer: rather than nothing,
        // the client learns why its answer did not come.
        DoLog(QStringLiteral("IPC Error: Response of %1 bytes too large for one message").arg(bytes.size()));
        TJsonResponse tooLarge;
        tooLarge.AddPair(kStatus, QStringLiteral("Exception: response too large (%1 bytes)").arg(bytes.size()));
        tooLarge.AddNumber(QStringLiteral("TickCount"), tick);
        SendMessage(fd, tooLarge.ToJsonText());
    }
    DrainClient(fd);
}

bool TIPCSrvThread::Respond(const QString& text, int client, TJsonResponse& Res)
{
    const QByteArray utf8 = text.toUtf8();
    std::optional<TJsonValue> request = ParseJson(std::string_view(utf8.constData(), utf8.size()));
    if (!request) {
        Res.AddPair(kStatus, QStringLiteral("Error: Invalid JSON"));
        return true;
    }
    if (!request->IsObject()) {
        Res.AddPair(kStatus, QStringLiteral("Exception: Invalid class typecast"));
        return true;
    }
    if (!FOnCommand)
        return true;
    return CallOnGuiThread(std::move(*request), client, Res);
}

namespace {

// One request handed to the GUI thread. Shared by both threads, so that a server that
// stops waiting leaves nothing dangling behind a call still queued or running.
struct GuiCall {
    enum class State { Queued, Running, Done, Abandoned };
    State state = State::Queued;
    TJsonValue request;
    TJsonResponse response;
    std::packaged_task<void()> task;
    // Signalled when the call is done, so the server can wait for it and for the client at once.
    platform::UniqueFd done{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
};

} // namespace

bool TIPCSrvThread::CallOnGuiThread(TJsonValue request, int client, TJsonResponse& Res)
{
    auto call = std::make_shared<GuiCall>();
    if (!call->done)
        return false;
    call->request = std::move(request);
    call->task =
        std::packaged_task<void()>([command = FOnCommand, raw = call.get()] { command(raw->request, raw->response); });
    std::future<void> outcome = call->task.get_future();
    // The flag speaks of this request only: clear before and after it.
    struct HangUpScope {
        std::atomic<bool>& flag;
        explicit HangUpScope(std::atomic<bool>& f) : flag(f) { flag = false; }
        ~HangUpScope() { flag = false; }
    } hangUpScope(FClientHungUp);

    // A queued call and a wait rather than a blocking call: the wait also ends when the
    // window stops the server, which a blocking call into a closing window would not.
    const bool queued = QMetaObject::invokeMethod(
        FGuiContext,
        [channel = FChannel, call] {
            {
                std::lock_guard lock(channel->mutex);
                if (call->state == GuiCall::State::Abandoned)
                    return;
                call->state = GuiCall::State::Running;
            }
            call->task(); // an error is kept in the task's future, never thrown into Qt
            {
                std::lock_guard lock(channel->mutex);
                call->state = GuiCall::State::Done;
            }
            const uint64_t one = 1;
            [[maybe_unused]] const auto written = ::write(call->done.get(), &one, sizeof one);
        },
        Qt::QueuedConnection);
    if (!queued)
        return false;

    // Only a full hang-up counts (POLLHUP, always reported): a client that merely shut
    // down its sending side can still read the response.
    bool watchingClient = true;
    for (;;) {
        {
            std::lock_guard lock(FChannel->mutex);
            if (call->state == GuiCall::State::Done)
                break;
            if (FStop.stop_requested()) {
                if (call->state == GuiCall::State::Queued)
                    call->state = GuiCall::State::Abandoned;
                return false;
            }
        }
        pollfd entries[3] = {
            {call->done.get(), POLLIN, 0}, {FWakeFd.get(), POLLIN, 0}, {watchingClient ? client : -1, 0, 0}};
        if (PollRetrying(entries, 3, -1) < 0) {
            std::lock_guard lock(FChannel->mutex);
            if (call->state == GuiCall::State::Queued)
                call->state = GuiCall::State::Abandoned;
            return false;
        }
        if (watchingClient && (entries[2].revents & (POLLHUP | POLLERR))) {
            watchingClient = false;
            FClientHungUp = true;
            DoLog(QStringLiteral("IPC: Client hung up before its response; a wait of its request ends"));
        }
    }
    Res = std::move(call->response);
    try {
        outcome.get();
    } catch (...) {
        AppendExceptionStatus(std::current_exception(), Res);
    }
    return true;
}

} // namespace lensorva
