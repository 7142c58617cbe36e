// SPDX-License-Identifier: GPL-3.0-or-later
#include "lensorva_process.h"

#include "support/socket_client.h"
#include "support/test_support.h"

#include <QDir>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

namespace lensorva::test {

RunningLensorva::RunningLensorva(const std::string& camerasJson, std::function<void()> inChild)
{
    QDir(dir_.path()).mkpath(QStringLiteral("run"));
    QDir(dir_.path()).mkpath(QStringLiteral("config"));
    ::chmod(dir_.filePath(QStringLiteral("run")).toLocal8Bit().constData(), 0700);
    nlohmann::json cameras = nlohmann::json::parse(camerasJson);
    // The trace path is set here and replaces any "trace" member the caller gave.
    cameras["trace"] = TracePath();
    // The parsed JSON is written out again with the trace member included. WriteFile returns the
    // path, which is then put in LENSORVA_SIMULATED_CAMERAS.
    const std::string camerasFile = WriteFile(dir_, QStringLiteral("cameras.json"), cameras.dump(2));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program create its window without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.filePath(QStringLiteral("run")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("LENSORVA_SIMULATED_CAMERAS"), QString::fromStdString(camerasFile));
    process_.setProcessEnvironment(environment);
    process_.setWorkingDirectory(dir_.path());
    // Standard output and standard error are merged, so the failure message at 134 carries both.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    // Qt runs the modifier in the child after fork and before exec, so a limit set there binds
    // only the program, not the test.
    if (inChild)
        process_.setChildProcessModifier(std::move(inChild));
    process_.start(QStringLiteral(LENSORVA_BINARY_DIR "/lensorva"), {});
    // Both conditions must hold: the process starts, and then its socket appears within 15 s. If
    // the start fails, the socket wait is skipped by short-circuit.
    started_ = process_.waitForStarted(10000) && WaitForSocket(SocketPath(), 15000);
    if (!started_) {
        // The process is killed and waited for before its output is read, so the message holds
        // everything it wrote.
        process_.kill();
        process_.waitForFinished(5000);
        ADD_FAILURE() << "lensorva did not come up: " << process_.readAll().toStdString();
    }
}

RunningLensorva::~RunningLensorva()
{
    if (process_.state() != QProcess::NotRunning) {
        // SIGTERM comes first to let the program shut down by itself; SIGKILL follows only if it
        // is still running after 5 s.
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
}

bool RunningLensorva::TerminateCleanly()
{
    process_.terminate();
    // A timeout, a crash or a nonzero exit code each give false.
    return process_.waitForFinished(10000) && process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
}

void RunningLensorva::Kill()
{
    process_.kill();
    process_.waitForFinished(10000);
}

std::string RunningLensorva::SocketPath() const
{
    // This path lies under the same run folder the program was given as XDG_RUNTIME_DIR.
    return dir_.filePath(QStringLiteral("run/CameraControl_IPC_Server")).toStdString();
}

std::string RunningLensorva::TracePath() const
{
    return dir_.filePath(QStringLiteral("trace.log")).toStdString();
}

std::optional<std::string> RunningLensorva::Request(const std::string& json) const
{
    return Exchange(SocketPath(), json);
}

RunningLensorva::CtlResult RunningLensorva::Ctl(const QStringList& arguments, const QByteArray& input) const
{
    // The run folder is passed so that lensorva-ctl finds this program's socket and no other.
    return RunCtl(dir_.filePath(QStringLiteral("run")), arguments, input);
}

CtlResult RunCtl(const QString& runtimeDir, const QStringList& arguments, const QByteArray& input)
{
    QProcess ctl;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!runtimeDir.isEmpty())
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    ctl.setProcessEnvironment(environment);
    ctl.start(QStringLiteral(LENSORVA_BINARY_DIR "/lensorva-ctl"), arguments);
    // The write channel is closed right after the input, so lensorva-ctl sees end of input on
    // stdin. With empty input it sees that end at once.
    ctl.write(input);
    ctl.closeWriteChannel();
    CtlResult result;
    // After 30 s the tool is killed, and the result keeps exitCode -1 with empty out and err.
    if (!ctl.waitForFinished(30000)) {
        ctl.kill();
        ctl.waitForFinished();
        ADD_FAILURE() << "lensorva-ctl did not finish";
        return result;
    }
    // A crash is reported as -1, not as whatever exit code Qt holds.
    result.exitCode = ctl.exitStatus() == QProcess::NormalExit ? ctl.exitCode() : -1;
    result.out = ctl.readAllStandardOutput().toStdString();
    result.err = ctl.readAllStandardError().toStdString();
    return result;
}

QStringList RunningLensorva::TraceLines() const
{
    const QString text = QString::fromStdString(ReadFile(TracePath()));
    // SkipEmptyParts drops the empty piece after the final newline, so "a\nb\n" gives ["a", "b"].
    return text.split(u'\n', Qt::SkipEmptyParts);
}

namespace {

// Reads the pairs of an object in order, duplicates included; the members of nested
// objects and arrays (the read-back answers) are passed over.
struct PairCollector : nlohmann::json_sax<nlohmann::json> {
    QStringList statuses;
    // True when the latest value directly inside the top-level object was an unsigned number under
    // TickCount. Any later member sets it back to false.
    bool tickLast = false;
    std::string lastKey;
    int depth = 0; // objects and arrays open around the current value
    bool null() override { return Value(false); }
    bool boolean(bool) override { return Value(false); }
    bool number_integer(number_integer_t) override { return Value(false); }
    // Only unsigned numbers count as a tick, so a negative TickCount, read as number_integer, does
    // not.
    bool number_unsigned(number_unsigned_t) override { return Value(lastKey == "TickCount"); }
    bool number_float(number_float_t, const string_t&) override { return Value(false); }
    bool string(string_t& text) override
    {
        // depth 1 means a direct member of the top-level object; a Status inside a nested answer
        // is not collected. Repeated Status keys are each added in order.
        if (depth == 1 && lastKey == "Status")
            statuses << QString::fromStdString(text);
        return Value(false);
    }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override
    {
        // Value runs before depth grows, so a nested object that is a top-level member clears
        // tickLast.
        Value(false); // a nested object is a member that is not a tick count
        ++depth;
        return true;
    }
    bool key(string_t& name) override
    {
        // Keys inside nested objects leave lastKey alone, so the next top-level value is still
        // matched against its own key.
        if (depth == 1)
            lastKey = name;
        return true;
    }
    // Closing the top-level object brings depth back to 0, which still returns true.
    bool end_object() override { return --depth >= 0; }
    bool start_array(std::size_t) override
    {
        Value(false);
        // An array that opens at depth 0 makes this return false and ends the parse as invalid, so
        // a top-level array is rejected. Nested arrays return true.
        return ++depth > 1; // the answer itself is an object
    }
    bool end_array() override { return --depth >= 1; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
    bool Value(bool isTick)
    {
        if (depth == 1)
            tickLast = isTick;
        return true;
    }
};

} // namespace

QStringList ResponseStatuses(const std::string& response, bool* hasTickCount)
{
    PairCollector collector;
    // sax_parse gives false on a syntax error or when any handler returned false. For example,
    // {"Status":"OK","TickCount":5} gives statuses ["OK"] and a tick, while
    // {"TickCount":5,"Status":"OK"} gives no tick.
    const bool valid = nlohmann::json::sax_parse(response, &collector);
    EXPECT_TRUE(valid) << "not a JSON object: " << response;
    // The tick flag is false whenever the parse failed.
    if (hasTickCount)
        *hasTickCount = valid && collector.tickLast;
    return collector.statuses;
}

} // namespace lensorva::test
