// SPDX-License-Identifier: GPL-3.0-or-later
// The built program as the background keeper: no display, kept values written, one per user.
#include "camera/control_values.h"
#include "support/test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace lensorva::test {
namespace {

class Keeper {
public:
    explicit Keeper(const QProcessEnvironment& environment)
    {
        process_.setProcessEnvironment(environment);
        process_.start(QStringLiteral(LENSORVA_BINARY_DIR "/lensorva"), {QStringLiteral("--keeper")});
        // A failed start is recorded with EXPECT rather than ASSERT because a constructor cannot
        // return from the test; the test goes on with a process that never ran.
        EXPECT_TRUE(process_.waitForStarted(10000));
    }
    ~Keeper()
    {
        // Only a still-running keeper is killed, so a second keeper that already ended by itself
        // is left as it is.
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }
    // Waits until standard error holds `line`; what it said so far.
    QString WaitForLine(const QString& line, int timeoutMs = 10000)
    {
        QElapsedTimer clock;
        clock.start();
        // Polls every 100 ms and stops at the first of three ends: the line has appeared,
        // timeoutMs has passed, or the process is gone. errors_ keeps everything read so far, so a
        // later call also sees text from earlier calls.
        while (!errors_.contains(line) && clock.elapsed() < timeoutMs && process_.state() != QProcess::NotRunning) {
            process_.waitForReadyRead(100);
            errors_ += QString::fromLocal8Bit(process_.readAllStandardError());
        }
        // One more read after the loop picks up what the process wrote just before it ended. When
        // the process has already ended, the loop never runs and only this read fills errors_.
        errors_ += QString::fromLocal8Bit(process_.readAllStandardError());
        return errors_;
    }
    bool EndsWithSuccess(int timeoutMs)
    {
        // The result of the wait is not used; the state checked afterwards tells whether the
        // process ended in time.
        process_.waitForFinished(timeoutMs);
        return process_.state() == QProcess::NotRunning && process_.exitStatus() == QProcess::NormalExit &&
               process_.exitCode() == 0;
    }
    bool Running() const { return process_.state() != QProcess::NotRunning; }

private:
    QProcess process_;
    QString errors_;
};

TEST(KeeperProgram, RunsWithoutADisplayWritesKeptValuesAndRunsOncePerUser)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("run");
    QDir(dir.path()).mkpath("config/lensorva/cameras");
    ::chmod(dir.filePath("run").toLocal8Bit().constData(), 0700);
    const std::string trace = dir.filePath("trace.log").toStdString();
    // One simulated camera, Brio, with a single Brightness control ranging from -64 to 64. The
    // "trace" member names the file where device writes are logged.
    WriteFile(dir, "cameras.json",
              R"({"cameras": [{"name": "Brio", "video_proc_amp": {"Brightness": {"min": -64, "max": 64, "step": 1,
                 "default": 0, "caps": 2}}}], "trace": ")" +
                  trace + R"("})");
    // Keeping is turned on in the settings, and Brio's stored file holds Brightness 12 as manual,
    // so the keeper has exactly one value to write.
    WriteFile(dir, "config/lensorva/Settings.ini", "[Controls]\nKeepControlValues=1\n");
    WriteFile(dir, "config/lensorva/cameras/" + ControlValuesFileName("Brio", ""),
              "[Camera]\nName=Brio\n[Controls]\nVideoProcAmp_Brightness=12 manual\n");

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removing all three display variables, QT_QPA_PLATFORM included, leaves the program no
    // display and no offscreen fallback.
    for (const char* display : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(display));
    environment.insert("XDG_RUNTIME_DIR", dir.filePath("run"));
    environment.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    environment.insert("LENSORVA_SIMULATED_CAMERAS", dir.filePath("cameras.json"));

    Keeper first(environment);
    const QString said = first.WaitForLine("lensorva: Kept values written to Brio: 1 of 1");
    EXPECT_TRUE(said.contains("lensorva: Kept values written to Brio: 1 of 1")) << said.toStdString();
    // The trace must hold exactly one line: the single write of the kept value 12 to Brio.
    EXPECT_EQ(ReadFile(trace), "Brio\tVideoProcAmp\t0\t12\t2\n");

    // The same environment means the same runtime folder, so this second keeper meets the first
    // one's files.
    Keeper second(environment);
    // It must end by itself first. WaitForLine then skips its loop because the process is no
    // longer running, and collects the output in its final read.
    EXPECT_TRUE(second.EndsWithSuccess(10000));
    const QString refused = second.WaitForLine("lensorva: a keeper runs already; this one ends");
    EXPECT_TRUE(refused.contains("a keeper runs already")) << refused.toStdString();
    EXPECT_TRUE(first.Running()) << "the first one goes on";
}

} // namespace
} // namespace lensorva::test
