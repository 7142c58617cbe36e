// SPDX-License-Identifier: GPL-3.0-or-later
// Recording through the socket and lensorva-ctl, with the program as it ships: each
// command and its errors, the files as ffprobe reads them, a program killed while it
// records, and a recording that meets a file-size limit.
#include "lensorva_process.h"
#include "support/ffprobe.h"

#include <QFile>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/resource.h>

#include <chrono>
#include <thread>

namespace lensorva::test {
namespace {

using namespace std::chrono_literals;

// One camera at 30 fps with two formats: MJPG at 320x240 and YUY2 at 160x120.
const char* const kCamera = R"({"cameras": [
  {"name": "Rec Cam", "fps": 30,
   "formats": [{"width": 320, "height": 240, "fourcc": "MJPG"}, {"width": 160, "height": 120, "fourcc": "YUY2"}]}]})";

struct Answer {
    QStringList statuses;
    nlohmann::json recording; // the "Recording" member, null without one
};

// The reply is parsed without exceptions, so a reply that is not an object gives a null recording
// rather than a throw. A missing reply gives no statuses and a null recording.
Answer Ask(const RunningLensorva& lensorva, const std::string& request)
{
    const std::optional<std::string> response = lensorva.Request(request);
    EXPECT_TRUE(response) << request;
    if (!response)
        return {};
    const nlohmann::json json = nlohmann::json::parse(*response, nullptr, false);
    return {ResponseStatuses(*response), json.is_object() ? json.value("Recording", nlohmann::json()) : nullptr};
}

std::string Start(const QString& path, const char* more = "")
{
    // `more` is appended after the path member. For example, Start("/t/a.mkv", R"(,
    // "record_codec": "copy")") gives {"command": "START_RECORDING", "record_path": "/t/a.mkv",
    // "record_codec": "copy"}.
    return QStringLiteral(R"({"command": "START_RECORDING", "record_path": "%1"%2})")
        .arg(path, QLatin1String(more))
        .toStdString();
}

// Asks for the status until `done` holds for it (at most `limit`).
nlohmann::json StatusWhen(const RunningLensorva& lensorva, const std::function<bool(const nlohmann::json&)>& done,
                          std::chrono::seconds limit = 15s)
{
    // Asks every 50 ms and returns the last status even when `done` never held, so callers check
    // the fields themselves.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    nlohmann::json status;
    while (std::chrono::steady_clock::now() < deadline) {
        status = Ask(lensorva, R"({"command": "RECORDING_STATUS"})").recording;
        if (done(status))
            break;
        std::this_thread::sleep_for(50ms);
    }
    return status;
}

TEST(Recording, EachCommandAnswersItsStatusAndTheFileHoldsEveryFrame)
{
    RunningLensorva lensorva(kCamera);
    ASSERT_TRUE(lensorva.Started());
    const QString take = lensorva.FilePath(QStringLiteral("take.mkv"));
    const QString missing = lensorva.FilePath(QStringLiteral("gone/take.mkv"));
    const nlohmann::json idle = {{"active", false}};
    // Order matters. The first three requests come before any capture, and the switch to 160x120
    // YUY2 makes the copy codec fail for want of MJPG. The last step goes back to 320x240 MJPG for
    // the real recording.
    struct Step {
        std::string request;
        QStringList statuses;
    } before[] = {
        {R"({"command": "RECORDING_STATUS"})", {"OK: Recording status", "OK: Parameters updated"}},
        {Start(take), {"Error: not capturing", "OK: Parameters updated"}},
        {R"({"command": "STOP_RECORDING"})", {"Error: not recording", "OK: Parameters updated"}},
        {R"({"Resolution": "160x120", "delay_seconds": 0.3})", {"OK: Parameters updated"}},
        {Start(take, R"(, "record_codec": "copy")"),
         {"Error: codec copy needs an MJPG format", "OK: Parameters updated"}},
        {Start(take, R"(, "record_codec": "mpeg2")"),
         {"Error: record_codec must be copy, h264, ffv1", "OK: Parameters updated"}},
        {Start(take, R"(, "record_source": "screen")"),
         {"Error: record_source must be camera, view", "OK: Parameters updated"}},
        {Start(missing),
         {"Error: cannot record to " + missing + ": No such file or directory", "OK: Parameters updated"}},
        {R"({"Resolution": "320x240", "delay_seconds": 0.3})", {"OK: Parameters updated"}},
    };
    for (const Step& step : before)
        EXPECT_EQ(Ask(lensorva, step.request).statuses, step.statuses) << step.request;
    EXPECT_EQ(Ask(lensorva, R"({"command": "RECORDING_STATUS"})").recording, idle);
    // Not one of the refused starts may have created the take file.
    EXPECT_FALSE(QFile::exists(take)) << "no refused start leaves a file";

    const Answer started = Ask(lensorva, Start(take));
    EXPECT_EQ(started.statuses, (QStringList{"OK: Recording started", "OK: Parameters updated"}));
    // Without record_codec, an MJPG format records with copy, and fps comes from the camera's 30.
    EXPECT_EQ(started.recording,
              (nlohmann::json{
                  {"path", take.toStdString()}, {"codec", "copy"}, {"width", 320}, {"height", 240}, {"fps", 30}}));
    // A start while recording is refused; it does not switch files.
    EXPECT_EQ(Ask(lensorva, Start(take)).statuses, (QStringList{"Error: already recording", "OK: Parameters updated"}));
    // Waits until at least 2 s have been recorded.
    const nlohmann::json running =
        StatusWhen(lensorva, [](const nlohmann::json& s) { return s.value("duration_s", 0.0) >= 2.0; });
    EXPECT_EQ(running.value("active", false), true);
    EXPECT_EQ(running.value("path", ""), take.toStdString());

    const Answer stopped = Ask(lensorva, R"({"command": "STOP_RECORDING"})");
    EXPECT_EQ(stopped.statuses, (QStringList{"OK: Recording stopped", "OK: Parameters updated"}));
    const auto frames = stopped.recording.value("frames", 0u);
    // 2 s at 30 fps gives at least 60 frames.
    EXPECT_GE(frames, 60u);
    EXPECT_EQ(stopped.recording.value("dropped", -1), 0);
    // The reported byte count must equal the finished file's size on disk.
    EXPECT_EQ(stopped.recording.value("bytes", 0), QFile(take).size());
    EXPECT_EQ(Ask(lensorva, R"({"command": "RECORDING_STATUS"})").recording, idle);

    const ProbedVideo video = ProbeVideo(take);
    ASSERT_TRUE(video.read) << video.error;
    EXPECT_EQ(video.formatName, "matroska,webm");
    EXPECT_EQ(video.codecName, "mjpeg");
    EXPECT_EQ(video.width, 320);
    EXPECT_EQ(video.height, 240);
    // ffprobe's frame count may differ from the reported count by at most one.
    EXPECT_NEAR(static_cast<double>(video.times.size()), static_cast<double>(frames), 1.0);
    EXPECT_TRUE(StrictlyIncreasing(video.times));
    // The file lasts from its first frame's capture to the end of its last one's.
    ASSERT_FALSE(video.times.empty());
    // The span of the timestamps plus one frame period of 1/30 s. For example, first 0 and last
    // 2.5 give about 2.533 s, checked within 1%.
    const double captured = video.times.back() - video.times.front() + 1 / 30.0;
    EXPECT_NEAR(video.durationSeconds, captured, captured * 0.01);
    EXPECT_GE(captured, 2.0);
    // The file's duration must match the reported duration_s within 2 ms.
    EXPECT_NEAR(video.durationSeconds, stopped.recording.value("duration_s", 0.0), 0.002);

    // The same name again: a new file beside it, the first one untouched.
    const QByteArray first = [&] {
        QFile file(take);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // A start with the same name records to take-2.mkv instead.
    EXPECT_EQ(Ask(lensorva, Start(take)).recording.value("path", ""),
              lensorva.FilePath(QStringLiteral("take-2.mkv")).toStdString());
    EXPECT_EQ(Ask(lensorva, R"({"command": "STOP_RECORDING"})").statuses.value(0), "OK: Recording stopped");
    QFile again(take);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), first);
}

TEST(Recording, CtlRecordsARawFormatWithH264InOneLineEach)
{
    RunningLensorva lensorva(kCamera);
    ASSERT_TRUE(lensorva.Started());
    const QString take = lensorva.FilePath(QStringLiteral("raw.mkv"));
    // The raw YUY2 format cannot be copied; the ctl line below shows it defaults to h264.
    ASSERT_EQ(Ask(lensorva, R"({"Resolution": "160x120", "delay_seconds": 0.3})").statuses,
              QStringList{"OK: Parameters updated"});
    const CtlResult started = lensorva.Ctl({QStringLiteral("--record"), take});
    EXPECT_EQ(started.exitCode, 0) << started.err;
    EXPECT_EQ(started.out, "Recording to " + take.toStdString() + " (h264, 160x120, 30 fps)\n");
    // The status returned is not used; this only waits for at least 1 s of recording.
    StatusWhen(lensorva, [](const nlohmann::json& s) { return s.value("duration_s", 0.0) >= 1.0; });
    const CtlResult status = lensorva.Ctl({QStringLiteral("--recording")});
    EXPECT_EQ(status.exitCode, 0) << status.err;
    EXPECT_TRUE(status.out.starts_with("Recording " + take.toStdString() + ": ")) << status.out;
    const CtlResult stopped = lensorva.Ctl({QStringLiteral("--stop-recording")});
    EXPECT_EQ(stopped.exitCode, 0) << stopped.err;
    EXPECT_TRUE(stopped.out.starts_with("Recorded " + take.toStdString() + ": ")) << stopped.out;
    // Exactly one line of output.
    EXPECT_EQ(std::count(stopped.out.begin(), stopped.out.end(), '\n'), 1);
    const CtlResult again = lensorva.Ctl({QStringLiteral("--stop-recording")});
    // Stopping when nothing records ends with code 3 and the error on stderr.
    EXPECT_EQ(again.exitCode, 3);
    EXPECT_EQ(again.err, "lensorva-ctl: Error: not recording\n");
    EXPECT_EQ(lensorva.Ctl({QStringLiteral("--recording")}).out, "Not recording\n");

    const ProbedVideo video = ProbeVideo(take);
    ASSERT_TRUE(video.read) << video.error;
    EXPECT_EQ(video.codecName, "h264");
    EXPECT_EQ(video.width, 160);
    EXPECT_TRUE(StrictlyIncreasing(video.times));
    // At least 1 s at 30 fps gives 30 frames or more.
    EXPECT_GE(video.times.size(), 30u);
}

TEST(Recording, AProgramKilledWhileRecordingLeavesEveryFrameUpToTheLastSecond)
{
    RunningLensorva lensorva(kCamera);
    ASSERT_TRUE(lensorva.Started());
    const QString take = lensorva.FilePath(QStringLiteral("killed.mkv"));
    ASSERT_EQ(Ask(lensorva, R"({"Resolution": "320x240", "delay_seconds": 0.3})").statuses,
              QStringList{"OK: Parameters updated"});
    ASSERT_EQ(Ask(lensorva, Start(take)).statuses.value(0), "OK: Recording started");
    // Waits for at least 3 s of recording before the kill.
    const nlohmann::json last =
        StatusWhen(lensorva, [](const nlohmann::json& s) { return s.value("duration_s", 0.0) >= 3.0; });
    const auto framesBefore = last.value("frames", 0u);
    lensorva.Kill();

    const ProbedVideo video = ProbeVideo(take);
    ASSERT_TRUE(video.read) << video.error;
    EXPECT_EQ(video.codecName, "mjpeg");
    // Clusters of at most 1 s reach the file as they close.
    EXPECT_GE(video.times.size() + 36, framesBefore) << "frames counted before the kill: " << framesBefore;
    EXPECT_GE(video.times.size(), 30u);
    EXPECT_TRUE(StrictlyIncreasing(video.times));
}

TEST(Recording, AFileSizeLimitStopsTheRecordingWithItsReasonAndTheViewGoesOn)
{
    // 400 KiB, or 409600 bytes, as both the soft and the hard limit.
    constexpr rlim_t kLimit = 400 * 1024;
    // Set in the child before exec, so the limit covers the files the program writes and not the
    // test's own files.
    RunningLensorva lensorva(kCamera, [] {
        const rlimit limit{kLimit, kLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    ASSERT_TRUE(lensorva.Started());
    const QString take = lensorva.FilePath(QStringLiteral("limited.mkv"));
    ASSERT_EQ(Ask(lensorva, R"({"Resolution": "320x240", "delay_seconds": 0.3})").statuses,
              QStringList{"OK: Parameters updated"});
    ASSERT_EQ(Ask(lensorva, Start(take)).statuses.value(0), "OK: Recording started");
    // A missing "active" counts as true, so the loop keeps asking until the recording reports that
    // it ended.
    const nlohmann::json ended = StatusWhen(lensorva, [](const nlohmann::json& s) { return !s.value("active", true); });
    EXPECT_EQ(ended, (nlohmann::json{{"active", false},
                                     {"error", "cannot write " + take.toStdString() + ": File too large"}}));
    // A recording that stopped by itself leaves nothing to stop.
    EXPECT_EQ(Ask(lensorva, R"({"command": "STOP_RECORDING"})").statuses.value(0), "Error: not recording");

    const ProbedVideo video = ProbeVideo(take);
    ASSERT_TRUE(video.read) << video.error;
    EXPECT_EQ(video.codecName, "mjpeg");
    EXPECT_GE(video.times.size(), 1u);
    EXPECT_TRUE(StrictlyIncreasing(video.times));
    // Nothing beyond the limit reached the file.
    EXPECT_LE(QFile(take).size(), static_cast<qint64>(kLimit));
    // Two measurements succeed after the failed write, showing the capture kept running.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Ask(lensorva, R"({"command": "MEASURE"})").statuses.value(0), "OK: Frame measured")
            << "the view goes on";
}

} // namespace
} // namespace lensorva::test
