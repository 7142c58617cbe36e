// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/json_value.h"
#include "platform/json_writer.h"
#include "platform/local_socket.h"
#include "platform/owned_thread.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>

class QObject;

namespace lensorva {

// Executes a request (a JSON object) on the GUI thread and appends "Status" pairs to the response.
using TIPCCallback = std::function<void(const TJsonValue& Req, TJsonResponse& Res)>;
// Receives one log line without time stamp, on the GUI thread.
using TLogCallback = std::function<void(const QString& Msg)>;

// The largest request a client may send, in bytes.
constexpr std::size_t kMaxRequestBytes = 8191;

struct TIPCServerOptions {
    // Folder of the socket; empty: $XDG_RUNTIME_DIR, else a private /tmp/lensorva-<uid>.
    QString Folder;
    // A client that sends nothing for this long is closed without a response, so one
    // stalled client cannot keep every other one waiting.
    int ClientTimeoutMs = 5000;
    // Pause before the next attempt when the socket cannot be bound.
    int RetryDelayMs = 2000;
    // The counter written as "TickCount"; empty: GetTickCount.
    std::function<uint32_t()> TickCount;
    // Called once, on the GUI thread, with the reason ("<path> is a regular file, not a
    // socket") when the socket can never be made where it belongs: its path or folder is
    // taken by something that is no socket or no private folder, which is left alone. The
    // server then only waits for its end.
    std::function<void(const QString& reason)> GaveUp;
};

// Appends "Status": "Exception: " + the error's message.
void AppendExceptionStatus(const std::exception_ptr& error, TJsonResponse& Res);

// The server of the remote control: a thread that owns a local socket (SOCK_SEQPACKET,
// one message per request and per response), serves one client at a time, and hands each
// request to the GUI thread, waiting for it to be done. Log lines are queued to the GUI
// thread without waiting; both kinds of call run there in the order they were made.
class TIPCSrvThread {
public:
    // Starts the thread at once. `AGuiContext` is the object (living on the GUI thread)
    // the calls are queued to; it must outlive the server.
    TIPCSrvThread(QString APipeName, TIPCCallback ACommandCallback, TLogCallback ALogCallback, QObject* AGuiContext,
                  TIPCServerOptions AOptions = {});
    // Terminates.
    ~TIPCSrvThread();
    TIPCSrvThread(const TIPCSrvThread&) = delete;
    TIPCSrvThread& operator=(const TIPCSrvThread&) = delete;

    // Ends the thread and waits for it; removes the socket file. Called on the GUI thread,
    // also from inside a request the server is waiting for (that request's client then
    // gets no response).
    void Terminate();

    // The socket's path.
    const std::string& Path() const { return FPath; }

    // True once the client of the request being executed has hung up: nobody waits for
    // its response any more, so a wait the request asked for may end. Read on the GUI thread.
    bool ClientHungUp() const { return FClientHungUp; }

private:
    // What the server thread and the GUI thread share about calls in progress.
    struct Channel {
        std::mutex mutex;
    };

    void Execute(std::stop_token stop);
    // Serves accepted clients until asked to stop.
    void ServeOn(int listener);
    void ServeClient(int fd);
    // Fills the response of a decoded request; false when stopping left it unanswered.
    bool Respond(const QString& text, int client, TJsonResponse& Res);
    // Waits for the call while watching `client` for a hang-up.
    bool CallOnGuiThread(TJsonValue request, int client, TJsonResponse& Res);
    void DoLog(const QString& Msg);
    // Logs why the socket cannot be made and tells GaveUp, once.
    void GiveUp(const QString& reason);
    // Waits up to `ms` for the stop request; true when it came.
    bool WaitForStop(int ms);
    uint32_t TickCount() const;

    QString FPipeName;
    TIPCCallback FOnCommand;
    TLogCallback FLogProc;
    QObject* FGuiContext;
    TIPCServerOptions FOptions;
    std::string FFolder;
    bool FPrivateFolder = false;
    std::string FRefusedRuntimeFolder; // $XDG_RUNTIME_DIR, when it was not trusted
    std::string FPath;
    std::shared_ptr<Channel> FChannel = std::make_shared<Channel>();
    platform::UniqueFd FWakeFd; // readable once stop was asked: ends every wait of the thread
    std::stop_token FStop;      // the thread's own; read only on the thread
    std::atomic<bool> FClientHungUp{false};
    OwnedThread FThread;
};

} // namespace lensorva
