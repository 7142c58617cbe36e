// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera/capture_request.h"
#include "camera/format_item.h"
#include "platform/frame_tap.h"
#include "platform/v4l2/frame_converter.h"
#include "platform/v4l2/v4l2_backend.h"
#include "platform/v4l2/v4l2_capture_stream.h"
#include "record/recording_session.h"
#include "support/fake_v4l2.h"
#include "support/ffprobe.h"
#include "support/image_codec.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <linux/videodev2.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <future>
#include <thread>

namespace lensorva {
namespace {

using namespace std::chrono_literals;
using test::FakeV4l2;
using Result = ICaptureStream::FrameResult;

// Drives a real v4l2 Backend and CaptureStream against the fake kernel to test streaming: colour
// conversion of each pixel format, format and frame-rate negotiation, the newest-frame-only
// hand-off, damaged frames, timestamps, the raw-byte tap and recording, endings, and stall
// restarts. Camera owns the fake kernel, the backend and the stream. Start opens position 0,
// configures it and starts it, after which a test waits for buffers to be queued, delivers bytes
// that Encode builds from ColourBars, and takes frames. Encode writes each format's byte layout,
// with optional row padding, from BT.601 video-range values given by ToYuv. Destroying a stream is
// expected to leave no mapping or descriptor behind.
constexpr const char* kNode = "/dev/video0";

FakeV4l2::FrameSize Discrete(uint32_t w, uint32_t h)
{
    FakeV4l2::FrameSize size;
    size.width = w;
    size.height = h;
    return size;
}

// A picture of four colour bars (red, green, blue, white), each bar `bar` pixels
// wide, so every 2x2 block (a chroma sample) holds one colour.
cv::Mat ColourBars(int bar, int height)
{
    cv::Mat bgr(height, bar * 4, CV_8UC3);
    // Colours are in BGR order, as cv::Mat holds them. x / bar picks 0 to 3, so a width of bar * 4
    // uses each colour once.
    const cv::Vec3b colours[] = {{30, 40, 220}, {40, 200, 50}, {210, 50, 30}, {235, 235, 235}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < bgr.cols; ++x)
            bgr.at<cv::Vec3b>(y, x) = colours[x / bar];
    return bgr;
}

// One pixel's luma and chroma, each already rounded and clamped to a byte.
struct Yuv {
    uint8_t y, u, v;
};

// BT.601, video range: what cameras send and the colour conversion expects.
Yuv ToYuv(const cv::Vec3b& bgr)
{
    const double b = bgr[0], g = bgr[1], r = bgr[2];
    // Rounds to nearest and clamps into 0..255. White (235, 235, 235) gives Y = 16 + 0.859 * 235 =
    // 217.9, so 218; its U and V coefficients sum to zero, giving 128 each.
    const auto clamp = [](double value) { return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L)); };
    return {clamp(16 + 0.257 * r + 0.504 * g + 0.098 * b), clamp(128 - 0.148 * r - 0.291 * g + 0.439 * b),
            clamp(128 + 0.439 * r - 0.368 * g - 0.071 * b)};
}

// The bytes a camera would send for `bgr` in `fourcc`, rows `padding` bytes longer
// than the pixels need (the chroma planes of YU12/YV12 half that).
std::vector<uint8_t> Encode(const cv::Mat& bgr, uint32_t fourcc, size_t padding)
{
    const int w = bgr.cols, h = bgr.rows;
    const auto yuvAt = [&](int x, int y) { return ToYuv(bgr.at<cv::Vec3b>(y, x)); };
    std::vector<uint8_t> out;
    // MJPEG ignores padding and is JPEG-encoded at quality 95. Every other format writes rows of
    // stride bytes, and the padding bytes at each row's end stay zero.
    switch (fourcc) {
    case V4L2_PIX_FMT_MJPEG: {
        return test::EncodeJpeg(bgr, 95);
    }
    case V4L2_PIX_FMT_YUYV:
    case V4L2_PIX_FMT_UYVY: {
        // Packed 4:2:2: each two pixels share four bytes, with chroma from the left pixel only.
        // Width 16 with padding 8 gives a stride of 40.
        const size_t stride = w * 2 + padding;
        out.assign(stride * h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; x += 2) {
                const Yuv a = yuvAt(x, y), b = yuvAt(x + 1, y);
                uint8_t* p = &out[y * stride + x * 2];
                if (fourcc == V4L2_PIX_FMT_YUYV) {
                    p[0] = a.y, p[1] = a.u, p[2] = b.y, p[3] = a.v;
                } else {
                    p[0] = a.u, p[1] = a.y, p[2] = a.v, p[3] = b.y;
                }
            }
        return out;
    }
    case V4L2_PIX_FMT_GREY:
    case V4L2_PIX_FMT_RGB24:
    case V4L2_PIX_FMT_BGR24: {
        // GREY keeps only the green channel. RGB24 writes R, G, B; BGR24 copies the Mat's own
        // order.
        const int channels = fourcc == V4L2_PIX_FMT_GREY ? 1 : 3;
        const size_t stride = w * channels + padding;
        out.assign(stride * h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const cv::Vec3b c = bgr.at<cv::Vec3b>(y, x);
                uint8_t* p = &out[y * stride + x * channels];
                if (fourcc == V4L2_PIX_FMT_GREY)
                    p[0] = c[1];
                else if (fourcc == V4L2_PIX_FMT_RGB24)
                    p[0] = c[2], p[1] = c[1], p[2] = c[0];
                else
                    p[0] = c[0], p[1] = c[1], p[2] = c[2];
            }
        return out;
    }
    // Any other code is written as 4:2:0: a full Y plane of stride-byte rows, then chroma for each
    // 2x2 block, sampled from its top-left pixel.
    default: { // 4:2:0
        const size_t stride = w + padding;
        // h luma rows plus h / 2 rows' worth of chroma, either interleaved at full stride or as
        // two planes at half stride.
        out.assign(stride * h * 3 / 2, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out[y * stride + x] = yuvAt(x, y).y;
        uint8_t* chroma = &out[stride * h];
        for (int y = 0; y < h / 2; ++y)
            for (int x = 0; x < w / 2; ++x) {
                const Yuv c = yuvAt(2 * x, 2 * y);
                // NV12 interleaves U then V, NV21 V then U, each chroma row as long as a luma row.
                if (fourcc == V4L2_PIX_FMT_NV12 || fourcc == V4L2_PIX_FMT_NV21) {
                    uint8_t* p = chroma + y * stride + 2 * x;
                    p[0] = fourcc == V4L2_PIX_FMT_NV12 ? c.u : c.v;
                    p[1] = fourcc == V4L2_PIX_FMT_NV12 ? c.v : c.u;
                } else {
                    // Planar chroma rows take half the luma stride, so padding 16 adds 8 bytes to
                    // each. YUV420 puts the U plane first, YVU420 the V plane.
                    const size_t half = stride / 2;
                    uint8_t* first = chroma + y * half + x;
                    uint8_t* second = chroma + half * (h / 2) + y * half + x;
                    *first = fourcc == V4L2_PIX_FMT_YUV420 ? c.u : c.v;
                    *second = fourcc == V4L2_PIX_FMT_YUV420 ? c.v : c.u;
                }
            }
        return out;
    }
    }
}

// One camera on the fake kernel, streamed through the real backend.
struct Camera {
    // Created by the member initializer, so the constructor can add the node before the Backend is
    // built over the kernel.
    std::shared_ptr<FakeV4l2> kernel = std::make_shared<FakeV4l2>();
    std::unique_ptr<v4l2::Backend> backend;
    // Declared after backend, so it is destroyed first; tests that reset it early then inspect the
    // kernel after the stream's own cleanup.
    std::unique_ptr<ICaptureStream> stream;

    explicit Camera(FakeV4l2::Node node)
    {
        kernel->Add(kNode, std::move(node));
        backend = std::make_unique<v4l2::Backend>(kernel);
    }
    // Opens camera 0 and starts it with the size and the format list's code, as the window asks.
    v4l2::CaptureStream& Start(int width, int height, const std::string& code)
    {
        stream = backend->OpenCapture(0);
        EXPECT_TRUE(stream);
        // CaptureConfigOf turns a format-list entry into a capture request, as the window would.
        // The code is the text the list shows, such as "YUY2" for YUYV.
        stream->Configure(CaptureConfigOf(ParsedFormat{width, height, QString::fromStdString(code)}));
        stream->Start();
        return dynamic_cast<v4l2::CaptureStream&>(*stream);
    }
    v4l2::CaptureStream& Stream() { return dynamic_cast<v4l2::CaptureStream&>(*stream); }
    // Waits for the next frame and takes it.
    Result Take(cv::Mat& frame)
    {
        // The wait's result is ignored: TakeFrame's answer is what the tests check, so a timeout
        // shows up as NoNewFrame or Ended.
        Stream().WaitForFrame(5s);
        return stream->TakeFrame(frame);
    }
    // Drains every queued error line, so a second call returns only lines queued after the first.
    std::vector<std::string> Log()
    {
        std::vector<std::string> lines;
        while (auto line = backend->TakeError())
            lines.push_back(*line);
        return lines;
    }
};

FakeV4l2::Node Webcam(std::vector<FakeV4l2::Format> formats)
{
    return FakeV4l2::CaptureNode("Webcam", std::move(formats));
}

std::string FourccName(uint32_t code)
{
    // Spells a fourcc's four bytes low byte first, the order V4L2 packs them, for readable traces
    // and comparisons.
    return std::string{char(code & 0xFF), char((code >> 8) & 0xFF), char((code >> 16) & 0xFF), char(code >> 24)};
}

TEST(V4l2Streaming, EveryFormatIsShownInItsColours)
{
    struct Case {
        uint32_t fourcc;
        uint32_t padding;
        int tolerance;
    };
    // JPEG and YUV formats get a tolerance for compression and rounding; GREY and the two 24-bit
    // layouts must match exactly.
    const Case cases[] = {
        {V4L2_PIX_FMT_MJPEG, 0, 12},  {V4L2_PIX_FMT_YUYV, 0, 4},   {V4L2_PIX_FMT_YUYV, 8, 4},
        {V4L2_PIX_FMT_UYVY, 0, 4},    {V4L2_PIX_FMT_NV12, 0, 4},   {V4L2_PIX_FMT_NV12, 16, 4},
        {V4L2_PIX_FMT_NV21, 0, 4},    {V4L2_PIX_FMT_YUV420, 0, 4}, {V4L2_PIX_FMT_YUV420, 16, 4},
        {V4L2_PIX_FMT_YVU420, 16, 4}, {V4L2_PIX_FMT_GREY, 4, 0},   {V4L2_PIX_FMT_RGB24, 0, 0},
        {V4L2_PIX_FMT_BGR24, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FourccName(c.fourcc) + " padding " + std::to_string(c.padding));
        // MJPEG gets 16-pixel bars and 16 rows, other formats 4-pixel bars and 4 rows. Even bar
        // widths keep each chroma sample within one colour.
        const int bar = c.fourcc == V4L2_PIX_FMT_MJPEG ? 16 : 4;
        const int width = bar * 4, height = c.fourcc == V4L2_PIX_FMT_MJPEG ? 16 : 4;
        // Another format listed first: the camera's default must not be what is captured.
        FakeV4l2::Node node =
            Webcam({{V4L2_PIX_FMT_H264, {Discrete(width, height)}}, {c.fourcc, {Discrete(width, height)}}});
        node.rowPadding = c.padding;
        Camera camera(std::move(node));
        camera.Start(width, height, FourccName(c.fourcc));
        // One queued buffer shows the stream is running before a frame is delivered.
        ASSERT_TRUE(camera.kernel->WaitUntilQueued(kNode, 1));
        // The fake's current format proves the chosen code was set, not the listed-first H264.
        EXPECT_EQ(camera.kernel->CurrentFormat(kNode).pixelFormat, c.fourcc);

        cv::Mat picture = ColourBars(bar, height);
        // GREY carries only green, so the picture is made a uniform 77, and every channel of the
        // converted frame must equal it exactly.
        if (c.fourcc == V4L2_PIX_FMT_GREY)
            picture.setTo(cv::Scalar(77, 77, 77));
        ASSERT_TRUE(camera.kernel->DeliverFrame(kNode, Encode(picture, c.fourcc, c.padding)));
        cv::Mat frame;
        ASSERT_EQ(camera.Take(frame), Result::Frame);
        ASSERT_EQ(frame.type(), CV_8UC3);
        ASSERT_EQ(frame.size(), picture.size());
        // Samples the middle of each bar on the middle row, e.g. x = 2, 6, 10 and 14 for 4-pixel
        // bars, away from the bar edges.
        for (int x = bar / 2; x < width; x += bar) {
            const cv::Vec3b want = picture.at<cv::Vec3b>(height / 2, x);
            const cv::Vec3b got = frame.at<cv::Vec3b>(height / 2, x);
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(got[channel], want[channel], c.tolerance)
                    << "bar " << x / bar << " channel " << channel << " (0 B, 1 G, 2 R)";
        }
        // A successful conversion must queue no error line.
        EXPECT_TRUE(camera.Log().empty());
    }
}

TEST(V4l2Streaming, TheChosenCodeAndSizeAreSetAndAChangeIsLogged)
{
    struct Case {
        const char* code; // as the format list shows it
        int width, height;
        uint32_t setFourcc;
        uint32_t setWidth, setHeight;
        bool logged;
    };
    // Each row is what S_FMT should receive. "RGB24" selects the offered BGR24; 1000x700 gets the
    // nearest MJPEG size, 1280x720; an unoffered GREY gets the camera's default MJPEG at the asked
    // size. Each of the last two is logged once.
    const Case cases[] = {
        {"YUY2", 640, 480, V4L2_PIX_FMT_YUYV, 640, 480, false},
        {"NV12", 320, 240, V4L2_PIX_FMT_NV12, 320, 240, false},
        {"RGB24", 320, 240, V4L2_PIX_FMT_BGR24, 320, 240, false}, // the camera's 24-bit layout
        {"MJPG", 1280, 720, V4L2_PIX_FMT_MJPEG, 1280, 720, false},
        {"MJPG", 1000, 700, V4L2_PIX_FMT_MJPEG, 1280, 720, true}, // nearest size
        {"GREY", 640, 480, V4L2_PIX_FMT_MJPEG, 640, 480, true},   // not offered: the camera's default
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.width));
        Camera camera(Webcam({{V4L2_PIX_FMT_MJPEG, {Discrete(1280, 720), Discrete(640, 480)}},
                              {V4L2_PIX_FMT_YUYV, {Discrete(640, 480)}},
                              {V4L2_PIX_FMT_NV12, {Discrete(320, 240)}},
                              {V4L2_PIX_FMT_BGR24, {Discrete(320, 240)}}}));
        auto& stream = camera.Start(c.width, c.height, c.code);
        // All kBufferCount buffers queued means setup is finished, so setFormats and the log are
        // complete.
        ASSERT_TRUE(camera.kernel->WaitUntilQueued(kNode, v4l2::CaptureStream::kBufferCount));
        const auto set = camera.kernel->nodes[kNode].setFormats;
        // The format must be set exactly once.
        ASSERT_EQ(set.size(), 1u);
        EXPECT_EQ(FourccName(set[0].pixelFormat), FourccName(c.setFourcc));
        EXPECT_EQ(set[0].width, c.setWidth);
        EXPECT_EQ(set[0].height, c.setHeight);
        ASSERT_TRUE(stream.StreamFormat());
        EXPECT_EQ(stream.StreamFormat()->width, c.setWidth) << "the stream works with what the driver read back";
        const auto log = camera.Log();
        // Only a change from what was asked is logged.
        EXPECT_EQ(log.size(), c.logged ? 1u : 0u);
        if (c.logged && !log.empty()) {
            EXPECT_NE(log[0].find("the camera delivers"), std::string::npos) << log[0];
        }
    }
}

TEST(V4l2Streaming, OnlyTheNewestFrameIsKeptAndBuffersCycle)
{
    Camera camera(Webcam({{V4L2_PIX_FMT_GREY, {Discrete(4, 2)}}}));
    camera.Start(4, 2, "GREY");
    // All four buffers queued means capture is running and none is held.
    ASSERT_TRUE(camera.kernel->WaitUntilQueued(kNode, 4));
    // A 4x2 GREY frame is 8 bytes, one per pixel.
    const auto grey = [](uint8_t value) { return std::vector<uint8_t>(8, value); };

    cv::Mat frame;
    for (int round = 0; round < 5; ++round) { // far more frames than buffers
        // Three frames before the window looks: it sees the last one only.
        for (uint8_t value : {10, 20, 30})
            ASSERT_TRUE(camera.kernel->DeliverFrame(kNode, grey(static_cast<uint8_t>(value + round))));
        // The two older ones go back to the driver once the newest is kept.
        ASSERT_TRUE(camera.kernel->WaitUntilQueued(kNode, 3));
        ASSERT_EQ(camera.Take(frame), Result::Frame);
        // The value includes the round number, so a frame from an earlier round or an older one in
        // this round would fail here.
        EXPECT_EQ(frame.at<cv::Vec3b>(1, 3), cv::Vec3b::all(static_cast<uint8_t>(30 + round)));
        EXPECT_EQ(camera.stream->TakeFrame(frame), Result::NoNewFrame) << "each frame is taken once";
        // Every buffer but none goes back to the driver: the next frames find room.
        ASSERT_TRUE(camera.kernel->WaitUntilQueued(kNode, 4));
    }
    // MostBuffersHeld is the peak count of buffers out of the driver over the whole test.
    EXPECT_LE(camera.kernel->MostBuffersHeld(kNode), 2u) << "the kept frame and one being read at most";

    // Flagged, empty and short frames are given back unseen.
    ASSERT_TRUE(camera.kernel->DeliverFrame(kNode, grey(99), V4L2_BUF_FLAG_ERROR));
    ASSERT_TRUE(camera.kernel->DeliverFrame(kNode, {}));
    // Five bytes, short of the 8 a 4x2 GREY frame needs.
    ASSERT_TRUE(camera.kernel->DeliverFrame(kNode, std::vector<uint8_t>(5, 99)));
    ASSERT_TRUE(camera.kernel->WaitUntilQueued(kNode, 4));
    EXPECT_EQ(camera.stream->TakeFrame(frame), Result::NoNewFrame);
    // One count each for the flagged, the empty and the short buffer.
    EXPECT_EQ(camera.stream->DamagedFrames(), 3u) << "each counted as damaged";
}

TEST(V4l2Streaming, ADamagedJpegIsSkippedNotTheEndOfTheStream)
{
    Camera camera(Webcam({{V4L2_PIX_FMT_MJPEG, {Discrete(32, 32)}}}));
    camera.Start(32, 32, "MJPG");
    ASSERT_TRUE(camera.kernel->WaitUntilQueued(kNode, 4));
    // Three bytes that are no JPEG: conversion fails, the frame counts as damaged, and the stream
    // goes on.
    ASSERT_TRUE(camera.kernel->DeliverFrame(kNode, {0x12, 0x34, 0x56}));
    cv::Mat frame;
    EXPECT_EQ(camera.Take(frame), Result::NoNewFrame);
    EXPECT_TRUE(frame.empty()) << "the frame is left alone";
    EXPECT_EQ(camera.stream->DamagedFrames(), 1u);
    ASSERT_TRUE(camera.kernel->DeliverFrame(kNode, Encode(ColourBars(8, 32), V4L2_PIX_FMT_MJPEG, 0)));
    EXPECT_EQ(camera.Take(frame), Result::Frame);
    // The valid frame after it leaves the count unchanged.
    EXPECT_EQ(camera.stream->DamagedFrames(), 1u);
}

TEST(V4l2Streaming, FramesCarryTheDriversTimeAndNumber)
{
    Camera camera(Webcam({{V4L2_PIX_FMT_GREY, {Discrete(4, 2)}}}));
    camera.Start(4, 2, "GREY");
    ASSERT_TRUE(camera.kernel->WaitUntilQueued(kNode, 4));
    // Two times 0.2 s apart, in whole microseconds. Each stamp must carry its time unchanged, and
    // sequence numbers count from 0.
    const std::chrono::nanoseconds times[] = {12345678000ns, 12545678000ns};
    cv::Mat frame;
    for (uint64_t n = 0; n < 2; ++n) {
        ASSERT_TRUE(camera.kernel->DeliverFrame(kNode, std::vector<uint8_t>(8, 1), 0, times[n]));
        // The wait must succeed here, unlike in Take, because each frame is checked for its stamp.
        ASSERT_TRUE(camera.Stream().WaitForFrame(5s));
        FrameStamp stamp;
        ASSERT_EQ(camera.stream->TakeFrame(frame, stamp), Result::Frame);
        ASSERT_TRUE(stamp.captured);
        EXPECT_EQ(stamp.captured->time_since_epoch(), times[n]);
        EXPECT_EQ(stamp.sequence, std::optional<uint64_t>(n));
    }
}

TEST(V4l2Streaming, TheTapGetsTheExactBytesOfEveryWholeMjpgBuffer)
{
    Camera camera(Webcam({{V4L2_PIX_FMT_MJPEG, {Discrete(32, 16)}}}));
    // Opened without Start, so the tap can be subscribed, with room for 8 frames, before any frame
    // arrives.
    camera.stream = camera.backend->OpenCapture(0);
    ASSERT_TRUE(camera.stream);
    ASSERT_TRUE(camera.stream->Tap());
    const auto tap = camera.stream->Tap()->Subscribe(8);
    // The request is given directly: MJPEG at 32x16, with no frame rate asked.
    camera.stream->Configure({PixelFormat::Mjpg, {}, FrameSize{32, 16}, std::nullopt});
    camera.stream->Start();
    ASSERT_TRUE(camera.kernel->WaitUntilQueued(kNode, v4l2::CaptureStream::kBufferCount));

    // Three pictures and, second, a buffer the driver flags as damaged; the view takes none meanwhile.
    std::vector<std::vector<uint8_t>> pictures;
    for (int n = 0; n < 3; ++n)
        pictures.push_back(Encode(ColourBars(8, 16) + cv::Scalar::all(10 * n), V4L2_PIX_FMT_MJPEG, 0));
    const std::chrono::nanoseconds times[] = {1000000000ns, 1033333000ns, 1066667000ns,
                                              1100000000ns}; // a buffer time has microseconds
    ASSERT_TRUE(camera.kernel->DeliverFrame(kNode, pictures[0], 0, times[0]));
    // The flagged buffer still takes sequence 1, so the tap's sequences skip from 0 to 2.
    ASSERT_TRUE(camera.kernel->DeliverFrame(kNode, pictures[1], V4L2_BUF_FLAG_ERROR, times[1]));
    ASSERT_TRUE(camera.kernel->DeliverFrame(kNode, pictures[1], 0, times[2]));
    ASSERT_TRUE(camera.kernel->DeliverFrame(kNode, pictures[2], 0, times[3]));

    const struct {
        size_t picture;
        uint64_t sequence;
        std::chrono::nanoseconds time;
    } expected[] = {{0, 0, times[0]}, {1, 2, times[2]}, {2, 3, times[3]}};
    TappedFrame frame;
    for (const auto& e : expected) {
        SCOPED_TRACE(e.sequence);
        ASSERT_TRUE(tap->WaitFor(5s));
        ASSERT_EQ(tap->Pop(frame), FrameTapQueue::Popped::Frame);
        // The tap gets each undamaged buffer byte for byte, not a decoded and re-encoded picture.
        EXPECT_EQ(frame.bytes, pictures[e.picture]) << "the buffer's bytes as the camera sent them";
        EXPECT_EQ(frame.format, PixelFormat::Mjpg);
        EXPECT_EQ(frame.width, 32);
        EXPECT_EQ(frame.height, 16);
        // A compressed buffer comes with no row stride.
        EXPECT_EQ(frame.bytesPerLine, 0u);
        EXPECT_EQ(frame.stamp.sequence, std::optional(e.sequence)) << "the damaged one never reaches the tap";
        ASSERT_TRUE(frame.stamp.captured);
        EXPECT_EQ(frame.stamp.captured->time_since_epoch(), e.time);
    }
    EXPECT_EQ(tap->Dropped(), 0u);

    // The view takes the newest only (once the capture thread gave back the ones it replaced).
    ASSERT_TRUE(camera.kernel->WaitUntilQueued(kNode, v4l2::CaptureStream::kBufferCount - 1));
    cv::Mat shown;
    FrameStamp stamp;
    // Sequence 3 is the last delivery; earlier frames were replaced before the view looked.
    ASSERT_EQ(camera.stream->TakeFrame(shown, stamp), Result::Frame);
    EXPECT_EQ(stamp.sequence, std::optional<uint64_t>(3));
    EXPECT_EQ(camera.stream->TakeFrame(shown), Result::NoNewFrame);
    // Only the flagged buffer counts as damaged.
    EXPECT_EQ(camera.stream->DamagedFrames(), 1u);

    // The end of the stream closes a queue still held.
    camera.stream.reset();
    EXPECT_EQ(tap->Pop(frame), FrameTapQueue::Popped::Closed);
}

TEST(V4l2Streaming, ARecordingHoldsEveryBufferAtTheDriversTime)
{
    const struct {
        uint32_t fourcc;
        const char* code;
        std::optional<RecordCodec> codec;
        const char* codecName;
    } cases[] = {
        {V4L2_PIX_FMT_MJPEG, "MJPG", std::nullopt, "mjpeg"}, // the camera's bytes passed through
        {V4L2_PIX_FMT_YUYV, "YUYV", std::nullopt, "h264"},
        {V4L2_PIX_FMT_YUYV, "YUYV", RecordCodec::Ffv1, "ffv1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codecName);
        Camera camera(Webcam({{c.fourcc, {Discrete(32, 16)}}}));
        camera.Start(32, 16, c.code);
        ASSERT_TRUE(camera.kernel->WaitUntilQueued(kNode, v4l2::CaptureStream::kBufferCount));
        QTemporaryDir folder;
        RecordingRequest request;
        request.path = (folder.path() + "/take.mkv").toStdString();
        request.codec = c.codec;
        auto starting =
            std::async(std::launch::async, [&] { return RecordingSession::Start(*camera.stream->Tap(), request, {}); });
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!camera.stream->Tap()->Subscribed() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        // 30 fps as the driver stamps it, microseconds and all.
        constexpr int kFrames = 30;
        // Frame n is n * 33.333 ms after 5 s, e.g. frame 1 at 5.033333 s: microsecond driver
        // times, not an exact 30 fps.
        const auto timeOf = [](int n) { return std::chrono::nanoseconds(5000000000LL + n * 33333000LL); };
        // Each picture is brightened by 7 * n, so consecutive frames differ.
        const auto picture = [&](int n) { return Encode(ColourBars(8, 16) + cv::Scalar::all(7 * n), c.fourcc, 0); };
        ASSERT_TRUE(camera.kernel->DeliverFrame(kNode, picture(0), 0, timeOf(0)));
        RecordingSession::Started started = starting.get();
        ASSERT_TRUE(started.session) << started.error;
        for (int n = 1; n < kFrames; ++n) {
            // Waits for the previous buffer to return, so this delivery finds one queued.
            ASSERT_TRUE(camera.kernel->WaitUntilQueued(kNode, v4l2::CaptureStream::kBufferCount - 1));
            ASSERT_TRUE(camera.kernel->DeliverFrame(kNode, picture(n), 0, timeOf(n)));
            const auto written = std::chrono::steady_clock::now() + 5s;
            // Waits until frame n is written before delivering the next, so the session falls
            // behind on no frame and dropped stays 0.
            while (started.session->Stats().frames < static_cast<uint64_t>(n + 1) &&
                   std::chrono::steady_clock::now() < written)
                std::this_thread::sleep_for(1ms);
        }
        // Stop returns an empty string when the recording ended without error.
        EXPECT_EQ(started.session->Stop(), "");
        EXPECT_EQ(started.session->Stats().dropped, 0u);

        const test::ProbedVideo video = test::ProbeVideo(folder.path() + "/take.mkv");
        ASSERT_TRUE(video.read) << video.error;
        EXPECT_EQ(video.codecName, c.codecName);
        EXPECT_EQ(video.width, 32);
        EXPECT_EQ(video.height, 16);
        ASSERT_EQ(video.times.size(), static_cast<size_t>(kFrames));
        for (int n = 0; n < kFrames; ++n)
            EXPECT_NEAR(video.times[n], std::floor((timeOf(n) - timeOf(0)).count() / 1e6) / 1000, 1e-6) << n;
        // 30 frames at about 30 fps last one second, within 1%.
        EXPECT_NEAR(video.durationSeconds, kFrames / 30.0, kFrames / 30.0 * 0.01);
    }
}

TEST(V4l2Streaming, AFormatThatCannotBeShownEndsTheStreamWithTheReason)
{
    Camera camera(Webcam({{V4L2_PIX_FMT_H264, {Discrete(1280, 720)}}}));
    auto& stream = camera.Start(1280, 720, "H264");
    // No frame is delivered; the wait returns because the stream has ended.
    ASSERT_TRUE(stream.WaitForFrame(5s));
    cv::Mat frame;
    EXPECT_EQ(stream.TakeFrame(frame), Result::Ended);
    // The window logs the one line, with the camera's name.
    EXPECT_TRUE(camera.Log().empty());
    // The reason stays on the stream rather than in the backend's log, so the window can report it
    // once.
    const auto end = stream.EndReason();
    ASSERT_TRUE(end);
    EXPECT_FALSE(end->cameraGone);
    EXPECT_EQ(end->reason, "frames in H264 cannot be shown; choose another format");
    // The format was still set once; the stream stopped before any frame could be shown.
    EXPECT_EQ(camera.kernel->nodes[kNode].setFormats.size(), 1u);
    EXPECT_TRUE(camera.kernel->nodes[kNode].streaming == false);
}

TEST(V4l2Streaming, ABusyCameraEndsTheStreamWithTheReason)
{
    Camera camera(Webcam({{V4L2_PIX_FMT_YUYV, {Discrete(4, 2)}}}));
    // Another descriptor sets the format first and so owns the node; this stream's setup then
    // fails with EBUSY.
    const int other = camera.kernel->Open(kNode, 0);
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    ASSERT_EQ(camera.kernel->Ioctl(other, VIDIOC_S_FMT, &format), 0) << "another program owns the stream";
    auto& stream = camera.Start(4, 2, "YUY2");
    ASSERT_TRUE(stream.WaitForFrame(5s));
    cv::Mat frame;
    EXPECT_EQ(stream.TakeFrame(frame), Result::Ended);
    EXPECT_TRUE(camera.Log().empty());
    const auto end = stream.EndReason();
    ASSERT_TRUE(end);
    EXPECT_FALSE(end->cameraGone);
    EXPECT_NE(end->reason.find("Device or resource busy"), std::string::npos) << end->reason;
    camera.kernel->Close(other);
}

TEST(V4l2Streaming, StopIsPromptWhenTheCameraNeverDelivers)
{
    Camera camera(Webcam({{V4L2_PIX_FMT_YUYV, {Discrete(4, 2)}}}));
    camera.Start(4, 2, "YUY2");
    ASSERT_TRUE(camera.kernel->WaitUntilQueued(kNode, 4));
    cv::Mat frame;
    // TakeFrame returns at once with NoNewFrame when nothing has arrived.
    EXPECT_EQ(camera.stream->TakeFrame(frame), Result::NoNewFrame) << "taking never waits";
    // The capture thread sits in poll with no frame coming; closing must not wait
    // for one (a hang here is the fault this guards against).
    camera.stream.reset();
    // No mapped buffer, open descriptor or running stream may remain.
    EXPECT_EQ(camera.kernel->LiveMappings(), 0);
    EXPECT_EQ(camera.kernel->openCount, camera.kernel->closeCount);
    EXPECT_FALSE(camera.kernel->nodes[kNode].streaming);
    EXPECT_EQ(camera.kernel->nodes[kNode].owner, -1) << "buffers freed: the camera is free for the next open";
}

// The stream ended because the camera went, and once destroyed it left no mapping and no
// open descriptor behind.
void ExpectEndedAsGoneAndReleased(Camera& camera)
{
    const auto end = camera.stream->EndReason();
    ASSERT_TRUE(end);
    EXPECT_TRUE(end->cameraGone);
    // Only the errno text; the window adds the camera's name.
    EXPECT_EQ(end->reason, "No such device");
    camera.stream.reset();
    EXPECT_EQ(camera.kernel->LiveMappings(), 0);
    EXPECT_EQ(camera.kernel->openCount, camera.kernel->closeCount);
}

TEST(V4l2Streaming, UnplugMidStreamEndsTheStreamAndReleasesEverything)
{
    Camera camera(Webcam({{V4L2_PIX_FMT_GREY, {Discrete(4, 2)}}}));
    auto& stream = camera.Start(4, 2, "GREY");
    ASSERT_TRUE(camera.kernel->WaitUntilQueued(kNode, 4));
    ASSERT_TRUE(camera.kernel->DeliverFrame(kNode, std::vector<uint8_t>(8, 50)));
    ASSERT_TRUE(stream.WaitForFrame(5s));
    camera.kernel->Unplug(kNode);
    cv::Mat frame;
    EXPECT_EQ(camera.stream->TakeFrame(frame), Result::Frame) << "the frame that came before is still shown";
    // Polls for up to about 5 s (500 times 10 ms) until the capture thread notices the unplug.
    for (int i = 0; i < 500 && camera.stream->TakeFrame(frame) != Result::Ended; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(camera.stream->TakeFrame(frame), Result::Ended);
    EXPECT_TRUE(camera.Log().empty()) << "the window reports the end, with the camera's name";
    ExpectEndedAsGoneAndReleased(camera);
}

TEST(V4l2Streaming, FramesAndTheEndAreAnnouncedToTheReader)
{
    Camera camera(Webcam({{V4L2_PIX_FMT_GREY, {Discrete(4, 2)}}}));
    camera.stream = camera.backend->OpenCapture(0);
    ASSERT_TRUE(camera.stream);
    // Atomic because the callback may run on a thread other than the test's.
    std::atomic<int> announced{0};
    camera.stream->SetFrameReadyCallback([&announced] { ++announced; });
    camera.stream->Configure({PixelFormat::Grey, {}, FrameSize{4, 2}, std::nullopt});
    camera.stream->Start();
    ASSERT_TRUE(camera.kernel->WaitUntilQueued(kNode, 4));
    EXPECT_EQ(announced, 0) << "nothing to announce before a frame";
    // Polls for up to about 5 s until the callback has run count times.
    const auto announcedAtLeast = [&announced](int count) {
        for (int i = 0; i < 500 && announced < count; ++i)
            std::this_thread::sleep_for(10ms);
        return announced >= count;
    };

    ASSERT_TRUE(camera.kernel->DeliverFrame(kNode, std::vector<uint8_t>(8, 70)));
    ASSERT_TRUE(announcedAtLeast(1));
    cv::Mat frame;
    // Announced before it is taken, so the frame is already there.
    EXPECT_EQ(camera.stream->TakeFrame(frame), Result::Frame) << "an announced frame can be taken at once";

    camera.kernel->Unplug(kNode);
    // The end raises the callback too, so a reader waiting only on announcements still learns of
    // it.
    ASSERT_TRUE(announcedAtLeast(2)) << "the end is announced too, so a waiting reader sees it";
    EXPECT_EQ(camera.stream->TakeFrame(frame), Result::Ended);
    camera.stream.reset();
}

TEST(V4l2Streaming, ConverterRefusesWhatItCannotRead)
{
    v4l2::FrameConverter converter;
    std::vector<uint8_t> bytes(64, 0);
    cv::Mat out;
    struct Case {
        v4l2::RawFrame frame;
        const char* why;
    };
    // A 4x2 YUYV frame needs rows of 8 bytes, 16 in all: 15 bytes is short, and a stride of 4 is
    // less than a row. 4:2:0 needs an even width for its 2x2 chroma blocks; an empty JPEG and a
    // null data pointer are refused too.
    const Case cases[] = {
        {{PixelFormat::Other, 4, 2, 0, bytes.data(), bytes.size(), {}}, "not a format that can be shown"},
        {{PixelFormat::Yuyv, 4, 2, 8, bytes.data(), 15, {}}, "short"},
        {{PixelFormat::Yuyv, 4, 2, 4, bytes.data(), 64, {}}, "stride below the row"},
        {{PixelFormat::Nv12, 3, 2, 3, bytes.data(), 64, {}}, "odd width of 4:2:0"},
        {{PixelFormat::Mjpg, 4, 2, 0, bytes.data(), 0, {}}, "empty JPEG"},
        {{PixelFormat::Grey, 4, 2, 4, nullptr, 64, {}}, "no memory"},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(converter.Convert(c.frame, out)) << c.why;
}

} // namespace
} // namespace lensorva

namespace lensorva {
namespace {

TEST(V4l2FrameRate, RatesAreListedHighestFirstAndTheChosenOneIsSetAfterTheFormat)
{
    FakeV4l2::FrameSize large = Discrete(640, 480);
    // Intervals are seconds per frame, so {1, 15} is 15 fps. The duplicate 15 is listed once, and
    // rates come highest first: 30, 15, 5.
    large.intervals = {{1, 15}, {1, 30}, {1, 5}, {1, 15}};
    FakeV4l2::FrameSize small = Discrete(320, 240);
    small.intervals = {{1, 60}};
    const auto node = Webcam({{V4L2_PIX_FMT_MJPEG, {large, small}}, {V4L2_PIX_FMT_YUYV, {Discrete(640, 480)}}});

    Camera listing(node);
    EXPECT_EQ(listing.backend->FrameRates(0, {640, 480, "MJPG"}), (std::vector<double>{30, 15, 5}));
    EXPECT_EQ(listing.backend->FrameRates(0, {320, 240, "MJPG"}), (std::vector<double>{60}));
    // YUYV at 640x480 lists no intervals, so no rates.
    EXPECT_TRUE(listing.backend->FrameRates(0, {640, 480, "YUY2"}).empty()) << "no intervals listed";
    EXPECT_TRUE(listing.backend->FrameRates(0, {640, 480, "NV12"}).empty()) << "a code the camera lacks";

    struct Case {
        double asked;       // 0: none asked
        int refusal;        // errno of S_PARM
        double runs;        // as read back
        const char* logged; // part of the one log line; nullptr: none
    };
    const Case cases[] = {
        {0, 0, 15, nullptr},                  // the size's first listed interval
        {15, 0, 15, nullptr},                 // set and read back
        {24, 0, 30, "the camera runs at 30"}, // the nearest listed interval
        {5, EINVAL, 15, "cannot be set"},     // refused: the rate it runs at is read all the same
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.asked) + " " + std::to_string(c.refusal));
        Camera camera(node);
        // frameRateError makes the fake's S_PARM fail with that errno; 0 lets it succeed.
        camera.kernel->nodes[kNode].frameRateError = c.refusal;
        camera.stream = camera.backend->OpenCapture(0);
        ASSERT_TRUE(camera.stream);
        camera.stream->Configure(
            {PixelFormat::Mjpg, {}, FrameSize{640, 480}, c.asked > 0 ? std::optional(c.asked) : std::nullopt});
        EXPECT_FALSE(camera.stream->FrameRate()) << "not known before the stream is set up";
        camera.stream->Start();
        ASSERT_TRUE(camera.kernel->WaitUntilQueued(kNode, v4l2::CaptureStream::kBufferCount));
        EXPECT_EQ(camera.stream->FrameRate(), std::optional<double>(c.runs));
        const auto& intervals = camera.kernel->nodes[kNode].setIntervals;
        // setIntervals records what S_PARM received, the asked rate itself (1/24 for 24), while
        // the driver's answer comes back through FrameRate.
        if (c.asked > 0 && !c.refusal) {
            ASSERT_EQ(intervals.size(), 1u);
            EXPECT_EQ(intervals[0].denominator / intervals[0].numerator, static_cast<uint32_t>(c.asked));
        } else {
            EXPECT_TRUE(intervals.empty());
        }
        const auto log = camera.Log();
        ASSERT_EQ(log.size(), c.logged ? 1u : 0u);
        if (c.logged) {
            EXPECT_NE(log[0].find(c.logged), std::string::npos) << log[0];
        }
    }
}

} // namespace
} // namespace lensorva

namespace lensorva {
namespace {

// Short enough for tests: a stall after `shortest`; the first frame after a (re)start
// is allowed twice as long, so the causes tell which limit ran out.
StallRule QuickStallRule(std::chrono::milliseconds shortest = 60ms)
{
    StallRule rule;
    rule.shortest = shortest;
    // Zero frame intervals, so the limit is set by the times below rather than by the camera's
    // rate.
    rule.intervals = 0;
    // Twice as long for a first frame, so a cause naming 0.12 s rather than 0.06 s shows which
    // limit ran out.
    rule.firstFrame = shortest * 2;
    rule.restarts = 3;
    // A 5 ms first pause keeps restarts quick; the default rule's pauses start at 1 s.
    rule.firstPause = 5ms;
    return rule;
}

// A grey camera streaming through the real backend, with a quick stall rule, that
// has delivered one frame.
struct StallingCamera : Camera {
    explicit StallingCamera(StallRule rule = QuickStallRule()) : Camera(Webcam({{V4L2_PIX_FMT_GREY, {Discrete(4, 2)}}}))
    {
        backend->SetStallRule(rule);
        Start(4, 2, "GREY");
        EXPECT_TRUE(kernel->WaitUntilQueued(kNode, 4));
        cv::Mat frame;
        EXPECT_TRUE(kernel->DeliverFrame(kNode, std::vector<uint8_t>(8, 10)));
        // Taking a first frame means a later stall is measured with the normal limit, not the
        // first-frame one.
        EXPECT_EQ(Take(frame), Result::Frame);
        EXPECT_TRUE(kernel->WaitUntilQueued(kNode, 4));
    }
    bool WaitForStreamOns(int count)
    {
        // streamOns counts STREAMON calls: 1 after the start, 2 after the first restart.
        return kernel->WaitUntil(kNode, [count](const FakeV4l2::Node& node) { return node.streamOns >= count; });
    }
};

StreamNotice Restarting(const std::string& cause, int attempt)
{
    // The expected Restarting notice for an attempt out of 3.
    return {StreamNotice::Kind::Restarting, cause, attempt, 3};
}

TEST(V4l2Stall, AStalledStreamIsRestartedAndRunsAgain)
{
    struct Case {
        const char* name;
        std::function<void(FakeV4l2&)> stall; // what the camera does after its first frame
        std::vector<std::string> causes;      // what the notice may name
        uint64_t damaged;
        int failingStreamOns; // the restart's STREAMON fails this often: the device is opened anew
    };
    const Case cases[] = {
        {"no frame any more", [](FakeV4l2&) {}, {"no frame for 0.25 s"}, 0, 0},
        {"error buffers, then nothing (uvcvideo after a USB error)",
         [](FakeV4l2& kernel) {
             for (int i = 0; i < 4; ++i)
                 kernel.DeliverFrame(kNode, std::vector<uint8_t>(8, 99), V4L2_BUF_FLAG_ERROR);
         },
         {"no frame for 0.25 s"},
         4,
         0},
        // poll says POLLERR; DQBUF says EIO when the stream was still reading buffers
        {"the queue in its error state",
         [](FakeV4l2& kernel) { kernel.BreakQueue(kNode); },
         {"the driver reports an error", "frames cannot be read: Input/output error"},
         0,
         0},
        {"no frame, and STREAMON fails at the restart", [](FakeV4l2&) {}, {"no frame for 0.25 s"}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Time enough for the test to act before the stall and after the restart, also on a busy machine.
        StallingCamera camera(QuickStallRule(250ms));
        // Remembered to tell whether a restart reopened the device.
        const int opened = camera.kernel->openCount;
        // failingStreamOns makes STREAMON fail that many times at the restart, after which the
        // device is opened anew.
        camera.kernel->Change(kNode, [&c](FakeV4l2::Node& node) { node.failingStreamOns = c.failingStreamOns; });
        c.stall(*camera.kernel);
        ASSERT_TRUE(camera.WaitForStreamOns(2)) << "restarted";
        ASSERT_TRUE(camera.kernel->WaitUntilQueued(kNode, 4)) << "every buffer back with the driver";
        // The first restart gives exactly one notice.
        const std::vector<StreamNotice> notices = camera.stream->TakeNotices();
        ASSERT_EQ(notices.size(), 1u);
        // With a broken queue either poll or DQBUF may report first, so more than one cause is
        // accepted.
        EXPECT_NE(std::find(c.causes.begin(), c.causes.end(), notices[0].cause), c.causes.end()) << notices[0].cause;
        EXPECT_EQ(notices[0], Restarting(notices[0].cause, 1));
        EXPECT_EQ(camera.stream->DamagedFrames(), c.damaged);
        EXPECT_GE(camera.kernel->nodes[kNode].streamOffs, 1);
        if (c.failingStreamOns) {
            EXPECT_EQ(camera.kernel->openCount, opened + 1) << "opened anew";
            EXPECT_EQ(camera.kernel->nodes[kNode].setFormats.size(), 2u) << "and set up as at the start";
        } else {
            EXPECT_EQ(camera.kernel->openCount, opened) << "the same descriptor streams again";
        }

        cv::Mat frame;
        ASSERT_TRUE(camera.kernel->DeliverFrame(kNode, std::vector<uint8_t>(8, 77)));
        ASSERT_EQ(camera.Take(frame), Result::Frame);
        EXPECT_EQ(frame.at<cv::Vec3b>(1, 3), cv::Vec3b::all(77));
        // Once a frame arrives, the stream gives one RunsAgain notice for attempt 1 of 3.
        EXPECT_EQ(camera.stream->TakeNotices(), (std::vector<StreamNotice>{{StreamNotice::Kind::RunsAgain, {}, 1, 3}}));
        EXPECT_EQ(camera.stream->TakeFrame(frame), Result::NoNewFrame);
        EXPECT_TRUE(camera.Log().empty()) << "the window reports it, with the camera's name";
        camera.stream.reset();
        EXPECT_EQ(camera.kernel->LiveMappings(), 0);
        EXPECT_EQ(camera.kernel->openCount, camera.kernel->closeCount);
    }
}

TEST(V4l2Stall, AfterTheLastRestartTheStreamEndsAndSaysWhy)
{
    StallingCamera camera;
    cv::Mat frame;
    Result result = Result::NoNewFrame;
    // Loops until the stream ends, waiting up to 5 s each time, at most 100 times.
    for (int i = 0; i < 100 && result != Result::Ended; ++i) {
        camera.Stream().WaitForFrame(5s);
        result = camera.stream->TakeFrame(frame);
    }
    ASSERT_EQ(result, Result::Ended);
    // After a restart the first frame may take longer: the later causes name that limit.
    EXPECT_EQ(camera.stream->TakeNotices(),
              (std::vector<StreamNotice>{Restarting("no frame for 0.06 s", 1), Restarting("no frame for 0.12 s", 2),
                                         Restarting("no frame for 0.12 s", 3)}));
    const auto end = camera.stream->EndReason();
    ASSERT_TRUE(end);
    EXPECT_FALSE(end->cameraGone);
    // The end reason repeats the last cause and the number of restarts.
    EXPECT_EQ(end->reason, "no frame for 0.12 s; 3 restarts did not help");
    EXPECT_EQ(camera.kernel->nodes[kNode].streamOns, 4) << "the start and three restarts";
    camera.stream.reset();
    EXPECT_EQ(camera.kernel->LiveMappings(), 0);
    EXPECT_EQ(camera.kernel->openCount, camera.kernel->closeCount);
    EXPECT_FALSE(camera.kernel->nodes[kNode].streaming);
}

TEST(V4l2Stall, AnUnpluggedCameraEndsTheStreamAsGoneNotAfterRestarts)
{
    struct Case {
        const char* name;
        bool duringThePause;
    };
    for (const Case& c : {Case{"while frames are awaited", false}, Case{"during the pause before a restart", true}}) {
        SCOPED_TRACE(c.name);
        Camera camera(Webcam({{V4L2_PIX_FMT_GREY, {Discrete(4, 2)}}}));
        // Waiting: no stall comes before the unplug; pausing: the unplug comes within the pause.
        StallRule rule = QuickStallRule(c.duringThePause ? 60ms : 5000ms);
        // A 500 ms first pause gives the unplug time to land while the stream is paused.
        rule.firstPause = 500ms;
        camera.backend->SetStallRule(rule);
        camera.Start(4, 2, "GREY");
        ASSERT_TRUE(camera.kernel->WaitUntilQueued(kNode, 4));
        if (c.duringThePause) {
            // streamOffs >= 1 means the stall stopped the stream, which now sits in its pause.
            ASSERT_TRUE(
                camera.kernel->WaitUntil(kNode, [](const FakeV4l2::Node& node) { return node.streamOffs >= 1; }));
        }
        camera.kernel->Unplug(kNode);
        cv::Mat frame;
        Result result = Result::NoNewFrame;
        for (int i = 0; i < 100 && result != Result::Ended; ++i) {
            camera.Stream().WaitForFrame(5s);
            result = camera.stream->TakeFrame(frame);
        }
        ASSERT_EQ(result, Result::Ended);
        // Only the pausing case had a stall, so only it gives a Restarting notice.
        EXPECT_EQ(camera.stream->TakeNotices().size(), c.duringThePause ? 1u : 0u);
        ExpectEndedAsGoneAndReleased(camera);
    }
}

TEST(V4l2Stall, StoppingDuringTheRestartPauseDoesNotWaitForIt)
{
    Camera camera(Webcam({{V4L2_PIX_FMT_GREY, {Discrete(4, 2)}}}));
    StallRule rule = QuickStallRule();
    // An hour-long pause: only a stop that breaks off the pause can return in time.
    rule.firstPause = std::chrono::hours(1);
    camera.backend->SetStallRule(rule);
    camera.Start(4, 2, "GREY");
    ASSERT_TRUE(camera.kernel->WaitUntil(kNode, [](const FakeV4l2::Node& node) { return node.streamOffs >= 1; }))
        << "no first frame: the stream stops for its pause";
    camera.stream.reset(); // a close that waited for the pause would hang here
    EXPECT_EQ(camera.kernel->LiveMappings(), 0);
    EXPECT_EQ(camera.kernel->openCount, camera.kernel->closeCount);
}

TEST(V4l2Stall, TheLimitIsTwoSecondsOrTenFrameIntervalsAndThePausesGrow)
{
    const StallRule rule;
    struct Case {
        std::optional<double> fps;
        bool firstFrame;
        std::chrono::milliseconds limit;
    };
    // Outside the first frame the limit is the larger of 2 s and ten frame intervals: 1 fps gives
    // 10 s and 0.5 fps 20 s, while 30 and 5 fps stay at 2 s. No rate or a zero rate falls back to
    // 2 s. For a first frame the floor is 5 s, and 0.2 fps gives 50 s.
    const Case cases[] = {
        {30.0, false, 2000ms},         {5.0, false, 2000ms}, {1.0, false, 10000ms}, {0.5, false, 20000ms},
        {std::nullopt, false, 2000ms}, {0.0, false, 2000ms}, {30.0, true, 5000ms},  {0.2, true, 50000ms},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rule.Limit(c.fps, c.firstFrame), c.limit) << c.fps.value_or(-1) << " " << c.firstFrame;
    EXPECT_EQ(rule.restarts, 3);
    // Pauses double from 1 s with each attempt.
    EXPECT_EQ(rule.Pause(1), 1000ms);
    EXPECT_EQ(rule.Pause(2), 2000ms);
    EXPECT_EQ(rule.Pause(3), 4000ms);
    // Whole seconds print with no decimals; 60 ms prints as 0.06 s in the stall tests.
    EXPECT_EQ(NoFrameCause(2000ms), "no frame for 2 s");
}

} // namespace
} // namespace lensorva
