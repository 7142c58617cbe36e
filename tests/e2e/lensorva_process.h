// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <optional>
#include <string>

namespace lensorva::test {

struct CtlResult {
    int exitCode = -1; // -1: crashed or did not finish
    std::string out;
    std::string err;
};

// Runs lensorva-ctl with `arguments` (and `input` on its standard input); an empty
// `runtimeDir` leaves XDG_RUNTIME_DIR as it is.
CtlResult RunCtl(const QString& runtimeDir, const QStringList& arguments, const QByteArray& input = {});

// The built program, started on simulated cameras under offscreen Qt, with its own
// runtime and configuration folders. Stopped when the object goes.
class RunningLensorva {
public:
    // `camerasJson` without a "trace" member: the trace file is added here. `inChild`
    // runs in the program's process before it starts (a resource limit).
    explicit RunningLensorva(const std::string& camerasJson, std::function<void()> inChild = {});
    ~RunningLensorva();

    // False when the program did not come up (its output is in the failure message).
    bool Started() const { return started_; }
    std::string SocketPath() const;
    std::string TracePath() const;
    QString FilePath(const QString& name) const { return dir_.filePath(name); }

    // One request over a raw socket; nullopt without a response.
    std::optional<std::string> Request(const std::string& json) const;

    using CtlResult = test::CtlResult;
    // Runs lensorva-ctl with `arguments` (and `input` on its standard input).
    CtlResult Ctl(const QStringList& arguments, const QByteArray& input = {}) const;

    // Sends SIGTERM and waits; true when the program ended by itself with status 0.
    bool TerminateCleanly();
    // Ends the program with SIGKILL: it leaves its socket and lock files behind.
    void Kill();
    // The program's environment: its private folders and simulated cameras.
    QProcessEnvironment Environment() const { return process_.processEnvironment(); }
    QString Folder() const { return dir_.path(); }

    // The trace lines of device writes so far.
    QStringList TraceLines() const;

private:
    QTemporaryDir dir_;
    QProcess process_;
    bool started_ = false;
};

// The "Status" texts of a response and whether it ends with a "TickCount" number.
QStringList ResponseStatuses(const std::string& response, bool* hasTickCount = nullptr);

} // namespace lensorva::test
