// SPDX-License-Identifier: GPL-3.0-or-later
// Recordings made from a frame tap, judged by ffprobe: container, codec, size, every
// frame there, at its capture time.
#include "platform/frame_tap.h"
#include "platform/jpeg_encoder.h"
#include "record/matroska_writer.h"
#include "record/recording_file.h"
#include "record/recording_session.h"
#include "support/ffprobe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <fcntl.h>

#include <chrono>
#include <thread>

namespace lensorva {
namespace {

using namespace std::chrono_literals;

// A frame of `format` whose bytes vary with `number`, stamped at `at`.
TappedFrame MakeFrame(PixelFormat format, int width, int height, int number, CaptureClock::time_point at)
{
    TappedFrame frame;
    frame.format = format;
    frame.width = width;
    frame.height = height;
    frame.stamp.captured = at;
    frame.stamp.sequence = static_cast<uint64_t>(number);
    // Channels derive from number; number 3 gives blue 21, green 128 and red 252, so consecutive
    // frames differ. Only the Mjpg and default branches use this image.
    cv::Mat bgr(height, width, CV_8UC3, cv::Scalar(number * 7 % 256, 128, 255 - number % 256));
    switch (format) {
    case PixelFormat::Mjpg: {
        JpegEncoder encoder;
        // A failed encode fails the test, but the frame is still returned, so later checks report
        // their own failures too.
        EXPECT_TRUE(encoder.Encode(bgr, 90, frame.bytes));
        break;
    }
    case PixelFormat::Yuyv:
        // YUYV packs two bytes per pixel, so a 160-wide row is 320 bytes. Every byte is set to
        // number, luma and chroma alike.
        frame.bytesPerLine = static_cast<size_t>(width) * 2;
        frame.bytes.assign(frame.bytesPerLine * height, static_cast<uint8_t>(number));
        break;
    case PixelFormat::Nv12:
        frame.bytesPerLine = static_cast<size_t>(width);
        // NV12 is a full-size luma plane plus a half-height interleaved chroma plane, so 160x120
        // needs 160*120*3/2 = 28800 bytes.
        frame.bytes.assign(frame.bytesPerLine * height * 3 / 2, static_cast<uint8_t>(number));
        break;
    default:
        // Other formats, Bgr24 in the suite, copy the OpenCV image with its own row stride.
        frame.bytesPerLine = bgr.step[0];
        frame.bytes.assign(bgr.data, bgr.data + bgr.total() * bgr.elemSize());
        break;
    }
    return frame;
}

// The result points into frame.bytes rather than holding bytes of its own, so frame must stay
// alive while the RawFrame is used.
RawFrame Lend(const TappedFrame& frame)
{
    return {frame.format,       frame.width,        frame.height, frame.bytesPerLine,
            frame.bytes.data(), frame.bytes.size(), frame.stamp};
}

// Hands `frames` to the tap one by one, each once the session took the one before,
// so that none is dropped for a full queue.
void OfferInTurn(FrameTap& tap, RecordingSession& session, const std::vector<TappedFrame>& frames)
{
    for (size_t i = 0; i < frames.size(); ++i) {
        tap.Offer(Lend(frames[i]));
        // Frames written plus dropped must reach i+2: the i+1 list frames offered so far plus the
        // one handed over before the list. A timeout moves on without failing, and the counts
        // checked afterwards show the shortfall.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        // The first frame of the list went in at the start.
        while (session.Stats().frames + session.Stats().dropped < i + 2 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
    }
}

// An empty codec leaves the choice to the session. codecName is what ffprobe reports; the suite
// expects mjpeg for Mjpg without a codec and h264 for Yuyv without one.
struct RecordCase {
    const char* name;
    PixelFormat format;
    std::optional<RecordCodec> codec;
    int width, height;
    const char* codecName;
};

class RecordingSessionTest : public ::testing::TestWithParam<RecordCase> { };

TEST_P(RecordingSessionTest, FileHoldsEveryFrameAtItsCaptureTime)
{
    const RecordCase& c = GetParam();
    QTemporaryDir folder;
    FrameTap tap;
    const CaptureClock::time_point start = CaptureClock::now();
    // 30 fps with jitter and one frame the camera lost (a 67 ms gap).
    std::vector<TappedFrame> frames;
    std::vector<int> offsetsMs;
    // Each frame's offset from start is kept in offsetsMs, so the probed times can be compared
    // with the capture times.
    for (int i = 0, at = 0; i < 45; ++i) {
        offsetsMs.push_back(at);
        frames.push_back(MakeFrame(c.format, c.width, c.height, i, start + std::chrono::milliseconds(at)));
        // Steps are 34 ms after frames 0, 3, 6 and so on, 33 ms otherwise, and 67 ms after frame
        // 20. The last of the 45 frames sits at 43*33+15+67 = 1501 ms.
        at += i == 20 ? 67 : 33 + (i % 3 == 0 ? 1 : 0);
    }
    RecordingRequest request;
    request.path = (folder.path() + "/take.mkv").toStdString();
    request.codec = c.codec;
    request.fps = 30;
    // Frame 0 comes from another thread once Start is listening, because Start waits for a first
    // frame; the refusal test shows it gives up without one. A frame offered before anyone listens
    // is not recorded.
    std::thread first([&] {
        std::this_thread::sleep_for(20ms);
        tap.Offer(Lend(frames[0]));
    });
    RecordingSession::Started started = RecordingSession::Start(tap, request, {});
    first.join();
    ASSERT_TRUE(started.session) << started.error;
    EXPECT_EQ(started.session->Path(), request.path);
    // frames[0] went in while Start was running, so only the remaining 44 are paced.
    OfferInTurn(tap, *started.session, {frames.begin() + 1, frames.end()});
    EXPECT_EQ(started.session->Stop(), "");
    const RecordingStats stats = started.session->Stats();
    EXPECT_EQ(stats.frames, frames.size());
    EXPECT_EQ(stats.dropped, 0u);
    // The session's byte count must equal the file size on disk, so every byte written is counted
    // by the time Stop returns.
    EXPECT_EQ(stats.bytes, static_cast<uint64_t>(QFile(QString::fromStdString(request.path)).size()));

    const test::ProbedVideo video = test::ProbeVideo(QString::fromStdString(request.path));
    ASSERT_TRUE(video.read) << video.error;
    EXPECT_EQ(video.formatName, "matroska,webm");
    EXPECT_EQ(video.codecName, c.codecName);
    EXPECT_EQ(video.width, c.width);
    EXPECT_EQ(video.height, c.height);
    ASSERT_EQ(video.times.size(), frames.size());
    EXPECT_TRUE(test::StrictlyIncreasing(video.times));
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_NEAR(video.times[i], offsetsMs[i] / 1000.0, 0.0015) << "frame " << i;
    // The expected duration is the last offset, 1501 ms, plus one 33 ms frame period: 1.534 s,
    // allowed to be 1% off.
    const double recorded = (offsetsMs.back() + 33) / 1000.0;
    EXPECT_NEAR(video.durationSeconds, recorded, recorded * 0.01);
}

// The last argument names each instance after its case's name field, e.g.
// RecordingSessionTest.FileHoldsEveryFrameAtItsCaptureTime/YuyvFfv1.
INSTANTIATE_TEST_SUITE_P(
    Formats, RecordingSessionTest,
    ::testing::Values(RecordCase{"MjpgPassedThrough", PixelFormat::Mjpg, std::nullopt, 320, 240, "mjpeg"},
                      RecordCase{"YuyvH264", PixelFormat::Yuyv, std::nullopt, 160, 120, "h264"},
                      RecordCase{"YuyvFfv1", PixelFormat::Yuyv, RecordCodec::Ffv1, 160, 120, "ffv1"},
                      RecordCase{"Nv12H264", PixelFormat::Nv12, RecordCodec::H264, 160, 120, "h264"},
                      RecordCase{"Bgr24Ffv1", PixelFormat::Bgr24, RecordCodec::Ffv1, 96, 64, "ffv1"},
                      RecordCase{"MjpgEncoded", PixelFormat::Mjpg, RecordCodec::H264, 160, 120, "h264"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(RecordingStartTest, RefusesWhatItCannotRecordAndLeavesNoFile)
{
    QTemporaryDir folder;
    const std::string inFolder = (folder.path() + "/take.mkv").toStdString();
    const std::string missing = (folder.path() + "/gone/take.mkv").toStdString();
    struct Case {
        PixelFormat format;
        std::optional<RecordCodec> codec;
        std::string path;
        // frame says whether a frame is offered at all; the last case offers none, so Start runs
        // out its wait.
        bool frame;
        std::string error;
    } cases[] = {
        {PixelFormat::Yuyv, RecordCodec::Copy, inFolder, true, "codec copy needs an MJPG format"},
        {PixelFormat::Yuyv, std::nullopt, missing, true, "cannot record to " + missing + ": No such file or directory"},
        {PixelFormat::Mjpg, std::nullopt, inFolder, false,
         "cannot record to " + inFolder + ": no frame from the camera"},
    };
    for (const Case& c : cases) {
        FrameTap tap;
        const TappedFrame frame = MakeFrame(c.format, 64, 48, 0, CaptureClock::now());
        std::thread offer([&] {
            std::this_thread::sleep_for(20ms);
            if (c.frame)
                tap.Offer(Lend(frame));
        });
        RecordingRequest request;
        request.path = c.path;
        request.codec = c.codec;
        // 300 ms bounds the wait for a first frame, so the case without a frame ends quickly.
        request.firstFrameWait = 300ms;
        const RecordingSession::Started started = RecordingSession::Start(tap, request, {});
        offer.join();
        EXPECT_FALSE(started.session);
        EXPECT_EQ(started.error, c.error);
        // Each refusal, including the one found only after waiting, must leave the folder without
        // a file.
        EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty()) << c.error;
    }
}

TEST(RecordingStartTest, EndsWhenTheStreamEnds)
{
    QTemporaryDir folder;
    // The tap is held by pointer so that it can be destroyed while the session is still running.
    auto tap = std::make_unique<FrameTap>();
    const TappedFrame frame = MakeFrame(PixelFormat::Mjpg, 64, 48, 0, CaptureClock::now());
    tap->Offer(Lend(frame)); // nobody listens yet
    std::thread offer([&] {
        std::this_thread::sleep_for(20ms);
        tap->Offer(Lend(frame));
    });
    RecordingRequest request;
    request.path = (folder.path() + "/take.mkv").toStdString();
    std::atomic<int> ended{0};
    RecordingSession::Started started = RecordingSession::Start(*tap, request, [&] { ++ended; });
    offer.join();
    ASSERT_TRUE(started.session) << started.error;
    tap.reset(); // the stream goes
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Ended is polled because the end is noticed on the session's own time, not within the reset
    // call.
    while (!started.session->Ended() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(started.session->Ended());
    EXPECT_EQ(ended.load(), 1);
    // The end of the stream is no failure, and Stop afterwards still reports success. The callback
    // must have run exactly once.
    EXPECT_EQ(started.session->Failure(), "");
    EXPECT_EQ(started.session->Stop(), "");
    const test::ProbedVideo video = test::ProbeVideo(QString::fromStdString(request.path));
    // Only the frame offered after Start began is in the file, not the one offered before.
    EXPECT_EQ(video.times.size(), 1u) << video.error;
}

TEST(RecordingStartTest, ADamagedJpegIsLeftOutAndCounted)
{
    QTemporaryDir folder;
    FrameTap tap;
    const CaptureClock::time_point start = CaptureClock::now();
    std::vector<TappedFrame> frames;
    for (int i = 0; i < 5; ++i)
        frames.push_back(MakeFrame(PixelFormat::Mjpg, 64, 48, i, start + std::chrono::milliseconds(33 * i)));
    // Frames are 33 ms apart, so losing frame 1 removes the time 0.033 from the file while the
    // others keep theirs.
    frames[1].bytes.resize(frames[1].bytes.size() / 2);      // cut short on its way
    frames[3].bytes.resize(frames[3].bytes.size() + 300, 0); // padded after its end: whole
    RecordingRequest request;
    request.path = (folder.path() + "/take.mkv").toStdString();
    std::thread first([&] {
        std::this_thread::sleep_for(20ms);
        tap.Offer(Lend(frames[0]));
    });
    RecordingSession::Started started = RecordingSession::Start(tap, request, {});
    first.join();
    ASSERT_TRUE(started.session) << started.error;
    OfferInTurn(tap, *started.session, {frames.begin() + 1, frames.end()});
    EXPECT_EQ(started.session->Stop(), "");
    EXPECT_EQ(started.session->Stats().frames, 4u);
    // The cut frame counts as dropped, while the padded one is written.
    EXPECT_EQ(started.session->Stats().dropped, 1u);
    const test::ProbedVideo video = test::ProbeVideo(QString::fromStdString(request.path));
    EXPECT_EQ(video.times, (std::vector<double>{0, 0.066, 0.099, 0.132})) << video.error;
}

TEST(RecordingStartTest, AFolderRemovedWhileRecordingEndsItWithTheReason)
{
    QTemporaryDir parent;
    const QString folder = parent.filePath(QStringLiteral("clips"));
    FrameTap tap;
    RecordingRequest request;
    request.folder = folder.toStdString(); // made for the recording
    const CaptureClock::time_point start = CaptureClock::now();
    std::atomic<int> ended{0};
    std::thread first([&] {
        std::this_thread::sleep_for(20ms);
        const TappedFrame frame = MakeFrame(PixelFormat::Mjpg, 64, 48, 0, start);
        tap.Offer(Lend(frame));
    });
    RecordingSession::Started started = RecordingSession::Start(tap, request, [&] { ++ended; });
    first.join();
    ASSERT_TRUE(started.session) << started.error;
    // Given a folder but no path, the session names the file itself inside that folder, with the
    // prefix shown.
    EXPECT_TRUE(QString::fromStdString(started.session->Path()).startsWith(folder + "/Lensorva-"));
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // Frames 100 ms apart: a cluster closes (and is written) every 10 of them.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Offering goes on until the session ends, so the loop runs long enough for a cluster to be
    // written and fail; the ten-second deadline bounds it.
    for (int i = 1; !started.session->Ended() && std::chrono::steady_clock::now() < deadline; ++i) {
        const TappedFrame frame = MakeFrame(PixelFormat::Mjpg, 64, 48, i, start + std::chrono::milliseconds(100 * i));
        tap.Offer(Lend(frame));
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(started.session->Ended());
    // The failure is kept, and Stop returns the same reason, while the end callback ran once.
    EXPECT_EQ(started.session->Failure(), "the file was removed");
    EXPECT_EQ(ended.load(), 1);
    EXPECT_EQ(started.session->Stop(), "the file was removed");
}

TEST(RecordingFileTest, NeverOpensAnExistingFile)
{
    QTemporaryDir folder;
    // A dot in the folder name checks that numbering looks only at the file name.
    const QString base = folder.path() + "/v1.2";
    struct Case {
        QString wanted;
        QStringList existing;
        QString chosen;
    } cases[] = {
        {base + "/take.mkv", {}, base + "/take.mkv"},
        {base + "/take.mkv", {"take.mkv"}, base + "/take-2.mkv"},
        {base + "/take.mkv", {"take.mkv", "take-2.mkv"}, base + "/take-3.mkv"},
        {base + "/take", {"take"}, base + "/take-2"}, // the folder's dot is no extension
    };
    for (const Case& c : cases) {
        // The folder is rebuilt for each case, so only that case's files exist.
        QDir(base).removeRecursively();
        QDir().mkpath(base);
        for (const QString& name : c.existing) {
            QFile file(base + "/" + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("kept");
        }
        std::string error;
        const auto created = CreateRecordingFile(c.wanted.toStdString(), error);
        ASSERT_TRUE(created) << error;
        EXPECT_EQ(QString::fromStdString(created->path), c.chosen);
        // Existing files must still hold their content, so no existing file was opened for writing
        // or truncated.
        for (const QString& name : c.existing) {
            QFile file(base + "/" + name);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), "kept") << name.toStdString();
        }
    }
}

TEST(MatroskaWriterTest, AFullDiskIsReportedInTheSystemsWords)
{
    // /dev/full opens normally but fails every write with ENOSPC, so Open's failure shows that it
    // writes at once. Its error is the system's text for that code.
    platform::UniqueFd full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
    ASSERT_TRUE(full);
    MatroskaWriter writer;
    RecordingFormat format{RecordCodec::Copy, PixelFormat::Mjpg, 64, 48, 30};
    std::string error;
    EXPECT_FALSE(writer.Open(std::move(full), format, error));
    EXPECT_EQ(error, "No space left on device");
}

} // namespace
} // namespace lensorva
