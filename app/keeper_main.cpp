// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/keeper_main.h"

#include "keeper/keeper_controller.h"
#include "platform/camera_backend.h"
#include "platform/camera_claim.h"
#include "platform/file_lock.h"
#include "platform/local_socket.h"
#include "platform/log_sink.h"

#include <QCoreApplication>

#include <iostream>

namespace lensorva {

namespace {

// Standard error, a line each: under systemd, the journal adds the time.
class StandardErrorLog final : public ILogSink {
public:
    // Log entries, raw lines and messages all become the same prefixed line, and std::endl flushes
    // each one at once.
    void AddLog(const QString& Msg) override { AppendRawLog(Msg); }
    void AppendRawLog(const QString& Line) override { std::cerr << "lensorva: " << Line.toStdString() << std::endl; }
    void ShowMessage(const QString& Text) override { AppendRawLog(Text); }
};

} // namespace

std::string KeeperLockPath(const std::string& socketFolder)
{
    // The lock's path is built the same way as a socket's path in that folder.
    return platform::SocketPath(socketFolder, "lensorva-keeper.lock");
}

int RunKeeper(int argc, char* argv[], std::shared_ptr<ICameraBackend> backend, const std::string& socketFolder)
{
    // Without a folder there is nowhere to hold the one-per-user lock, so the keeper refuses with
    // status 1.
    if (socketFolder.empty()) {
        std::cerr << "lensorva: no private folder for the keeper's lock ($XDG_RUNTIME_DIR or /tmp/lensorva-<uid>)\n";
        return 1;
    }
    // The lock is taken before any Qt application exists, so a second keeper ends without starting
    // Qt. As a local, it stays held until RunKeeper returns.
    const FileLock lock(QString::fromStdString(KeeperLockPath(socketFolder)), 0);
    if (!lock.IsHeld()) {
        std::cerr << "lensorva: a keeper runs already; this one ends\n";
        return 0;
    }
    // No display: the keeper makes no widget.
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lensorva"));
    StandardErrorLog log;
    KeeperOptions options;
    // The claim folder comes from the same socket folder that main gives the window, so the keeper
    // and the window share it.
    options.ClaimFolder = CameraClaimFolder(socketFolder);
    KeeperController keeper(*backend, log, options);
    keeper.Start();
    // The keeper and the log are locals, so they live exactly as long as the event loop runs.
    return QCoreApplication::exec();
}

} // namespace lensorva
