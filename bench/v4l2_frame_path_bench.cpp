// SPDX-License-Identifier: GPL-3.0-or-later
// The V4L2 frame path on fake-kernel buffers at 1080p: taking a frame (the
// newest buffer converted to BGR, or decoded straight into the finished display
// picture, whole or for a view zoomed out to 1/2, 1/4, 1/8) against the bare decoder
// or colour conversion into BGR on the same bytes, and the allocations of each per
// frame. At 1/8 only the DC coefficients are transformed: what is left is reading
// the entropy-coded data, which no scale skips.
#include "allocation_counter.h"
#include "camera_scene.h"

#include "platform/v4l2/v4l2_backend.h"
#include "platform/v4l2/v4l2_capture_stream.h"
#include "processing/captured_frame_render.h"
#include "processing/decode_scale.h"
#include "support/fake_v4l2.h"

#include <benchmark/benchmark.h>
#include <linux/videodev2.h>
#include <opencv2/imgproc.hpp>

#include <chrono>

namespace lensorva::bench {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_V4l2TakeFrame(benchmark::State& state)
{
    const bool jpeg = state.range(0) == 0;
    // 0: the BGR frame; 1: the display picture; 2, 3, 4: the display picture at zoom 1/2, 1/4, 1/8.
    const auto path = state.range(1);
    FrameWorker::Finished finished;
    CapturedFrameRender render;
    const double zoom = path >= 2 ? 1.0 / (1 << (path - 1)) : 1.0;
    render.Prepare(finished, FlipNone, FilterNormalColor, DecodeScale(zoom, false));
    const cv::Size size(1920, 1080);
    const uint32_t fourcc = jpeg ? V4L2_PIX_FMT_MJPEG : V4L2_PIX_FMT_YUYV;
    const cv::Mat scene = Scene(size);
    std::vector<uint8_t> bytes = CameraBytes(scene, jpeg);

    auto kernel = std::make_shared<test::FakeV4l2>();
    test::FakeV4l2::FrameSize frameSize;
    frameSize.width = 1920;
    frameSize.height = 1080;
    kernel->Add("/dev/video0", test::FakeV4l2::CaptureNode("Bench", {{fourcc, {frameSize}}}));
    v4l2::Backend backend(kernel);
    auto opened = backend.OpenCapture(0);
    auto& stream = dynamic_cast<v4l2::CaptureStream&>(*opened);
    stream.Configure({jpeg ? PixelFormat::Mjpg : PixelFormat::Yuyv, {}, FrameSize{1920, 1080}, std::nullopt});
    stream.Start();
    if (!kernel->WaitUntilQueued("/dev/video0", 4)) {
        state.SkipWithError("the stream did not start");
        return;
    }

    cv::Mat ours;
    cv::Mat alone;
    const auto take = [&] { return path == 0 ? stream.TakeFrame(ours) : stream.TakeRawFrame(render); };
    const cv::Mat packed(size, CV_8UC2, bytes.data());
    PlainJpegDecoder plain;
    const auto baseline = [&] {
        if (jpeg)
            plain.Decode(bytes, alone);
        else
            cv::cvtColor(packed, alone, cv::COLOR_YUV2BGR_YUYV);
    };
    // Warm up both: buffers exist, as once streaming.
    for (int i = 0; i < 2; ++i) {
        kernel->DeliverFrame("/dev/video0", bytes);
        stream.WaitForFrame(std::chrono::seconds(5));
        take();
        baseline();
    }

    double oursSeconds = 0, baselineSeconds = 0;
    uint64_t oursAllocations = 0, baselineAllocations = 0;
    long round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        kernel->WaitUntilQueued("/dev/video0", 4);
        kernel->DeliverFrame("/dev/video0", bytes); // the camera's part, not ours
        stream.WaitForFrame(std::chrono::seconds(5));
        state.ResumeTiming();

        // Each goes first every other frame, so neither always finds the caches warm.
        const auto measureBaseline = [&] {
            const auto start = Clock::now();
            const AllocationScope scope;
            baseline();
            baselineAllocations += scope.count();
            baselineSeconds += SecondsSince(start);
        };
        if (round % 2)
            measureBaseline();
        const auto start = Clock::now();
        {
            const AllocationScope scope;
            if (take() != ICaptureStream::FrameResult::Frame) {
                state.SkipWithError("no frame");
                break;
            }
            oursAllocations += scope.count();
        }
        oursSeconds += SecondsSince(start);
        if (round++ % 2 == 0)
            measureBaseline();
        benchmark::DoNotOptimize(ours.data);
        benchmark::DoNotOptimize(finished.picture.constBits());
        benchmark::DoNotOptimize(alone.data);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["take_ms"] = oursSeconds / n * 1e3;
    state.counters[jpeg ? "plain_decode_ms" : "cvtColor_ms"] = baselineSeconds / n * 1e3;
    state.counters["overhead_pct"] = (oursSeconds / baselineSeconds - 1.0) * 100.0;
    state.counters["ratio"] = oursSeconds / baselineSeconds;
    state.counters["allocs_per_frame"] = static_cast<double>(oursAllocations) / n;
    state.counters["baseline_allocs_per_frame"] = static_cast<double>(baselineAllocations) / n;
}
// yuyv 0: MJPG, 1: YUYV; path 0: the BGR frame, 1: the display picture, 2, 3, 4: the
// display picture for a view at zoom 1/2, 1/4, 1/8 (MJPG only: raw formats decode whole).
BENCHMARK(BM_V4l2TakeFrame)
    ->ArgNames({"yuyv", "path"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({0, 2})
    ->Args({0, 3})
    ->Args({0, 4})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace lensorva::bench
