// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera/stream_report.h"
#include "support/recording_sinks.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace lensorva {
namespace {

using namespace std::chrono_literals;

using Log = test::RecordingLog;

TEST(StreamReport, DamagedFramesMakeOneLinePerBurstAtMostOneIn10Seconds)
{
    Log log;
    StreamReport::Clock::time_point now{1000s};
    StreamReport report(log, [&now] { return now; });
    report.Begin(QStringLiteral("Cam"));
    struct Step {
        std::chrono::milliseconds at; // since the start
        uint64_t damaged;             // the stream's running total
        QStringList logged;           // what this tick adds
    };
    const QString twelve = QStringLiteral("log: Camera Cam: 12 damaged frames dropped in the last 10 s");
    const Step steps[] = {
        {0ms, 0, {}},      {1000ms, 3, {}},         // the first damaged frames open a window
        {5000ms, 12, {}},                           // the same burst
        {10999ms, 12, {}}, {11000ms, 12, {twelve}}, // 10 s after it opened
        {12000ms, 12, {}}, {30000ms, 13, {}},       // a new burst opens a new window
        {39000ms, 20, {}},
    };
    const auto start = now;
    for (const Step& step : steps) {
        now = start + step.at;
        report.Update(step.damaged, {});
        EXPECT_EQ(log.lines, step.logged) << step.at.count() << " ms";
        log.lines.clear();
    }
    // The capture ends before that window closes: its count is told now, once.
    report.Finish();
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("log: Camera Cam: 8 damaged frames dropped in the last 10 s")});
    log.lines.clear();
    report.Finish();
    EXPECT_TRUE(log.lines.isEmpty());

    // A new stream counts from its own start.
    report.Begin(QStringLiteral("Other Cam"));
    report.Update(2, {});
    report.Finish();
    EXPECT_EQ(log.lines,
              QStringList{QStringLiteral("log: Camera Other Cam: 2 damaged frames dropped in the last 10 s")});
}

TEST(StreamReport, RestartsAreLoggedAtOnceWithTheCamerasName)
{
    Log log;
    StreamReport report(log);
    report.Begin(QStringLiteral("Webcam"));
    report.Update(0, {{StreamNotice::Kind::Restarting, "no frame for 2 s", 1, 3},
                      {StreamNotice::Kind::Restarting, "frames cannot be read: Input/output error", 2, 3},
                      {StreamNotice::Kind::RunsAgain, {}, 2, 3}});
    EXPECT_EQ(log.lines,
              (QStringList{QStringLiteral("log: Camera: Webcam: no frame for 2 s; restarting the stream (1 of 3)"),
                           QStringLiteral("log: Camera: Webcam: frames cannot be read: Input/output error; "
                                          "restarting the stream (2 of 3)"),
                           QStringLiteral("log: Camera: Webcam: the stream runs again")}));
    log.lines.clear();
    report.Finish();
    EXPECT_TRUE(log.lines.isEmpty()) << "no damaged frames, no line";
}

} // namespace
} // namespace lensorva
