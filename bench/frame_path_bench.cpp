// SPDX-License-Identifier: GPL-3.0-or-later
// The frame path: copy to the view, the fixed costs of a processed frame, the
// 32-bit display picture against the bare filter and conversion, allocations of the
// neutral path, the GUI thread's time per shown frame, remote round trips while a
// heavy filter runs, and the frame rate a simulated 1080p camera reaches in the window.
#include "allocation_counter.h"

#include "app/Unit1.h"
#include "camera/capture_controller.h"
#include "camera/format_list_box.h"
#include "platform/capture_stream.h"
#include "platform/local_socket.h"
#include "platform/simulated/simulated_backend.h"
#include "processing/display_picture.h"
#include "processing/frame_loop.h"
#include "processing/frame_worker.h"
#include "processing/image_process.h"
#include "processing/image_to_bitmap.h"
#include "support/window_widgets.h"
#include "view/view_image.h"

#include <QApplication>
#include <QEventLoop>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace lensorva::bench {
namespace {

using test::Widget; // the window's widgets by name, as the tests find them

using Clock = std::chrono::steady_clock;
using test::Widget;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Something like a camera picture: soft light, a few objects with edges, text and sensor noise.
cv::Mat RealisticFrame(cv::Size size)
{
    cv::Mat frame(size, CV_8UC3);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            frame.at<cv::Vec3b>(y, x) =
                cv::Vec3b(static_cast<uchar>(60 + 100 * x / size.width), static_cast<uchar>(80 + 90 * y / size.height),
                          static_cast<uchar>(120 + 60 * (x + y) / (size.width + size.height)));
    const int unit = size.width / 16;
    cv::circle(frame, {size.width / 3, size.height / 2}, 3 * unit, {40, 40, 200}, cv::FILLED, cv::LINE_AA);
    cv::rectangle(frame, cv::Rect(size.width / 2, size.height / 4, 5 * unit, 4 * unit), {220, 200, 30}, cv::FILLED);
    cv::line(frame, {0, size.height - unit}, {size.width, unit}, {250, 250, 250}, std::max(1, unit / 8), cv::LINE_AA);
    cv::putText(frame, "Lensorva 0123456789", {unit, size.height - unit}, cv::FONT_HERSHEY_SIMPLEX, unit / 40.0,
                {10, 10, 10}, std::max(1, unit / 20), cv::LINE_AA);
    cv::Mat noise(size, CV_8UC3);
    cv::randn(noise, cv::Scalar::all(128), cv::Scalar::all(6));
    cv::addWeighted(frame, 1.0, noise, 1.0, -128.0, frame);
    return frame;
}

cv::Size SizeOf(const benchmark::State& state)
{
    return {static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
}

// --- IplImageToBitmap against memcpy --------------------------------------------

void BM_FrameToBitmap(benchmark::State& state)
{
    const cv::Mat frame = RealisticFrame(SizeOf(state));
    const size_t bytes = frame.total() * frame.elemSize();
    std::vector<uchar> target(bytes);
    QImage picture;
    IplImageToBitmap(&picture, &frame); // the view's picture exists after the first frame
    double ours = 0, baseline = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        std::memcpy(target.data(), frame.data, bytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
        baseline += SecondsSince(start);
        start = Clock::now();
        IplImageToBitmap(&picture, &frame);
        benchmark::ClobberMemory();
        const double elapsed = SecondsSince(start);
        ours += elapsed;
        state.SetIterationTime(elapsed);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["ours_us"] = ours / n * 1e6;
    state.counters["memcpy_us"] = baseline / n * 1e6;
    state.counters["ratio_to_memcpy"] = ours / baseline;
}
BENCHMARK(BM_FrameToBitmap)->Args({640, 480})->Args({1920, 1080})->UseManualTime()->Unit(benchmark::kMicrosecond);

// --- processed frames ------------------------------------------------------------

// Both frame sizes, each with the six filters.
void ProcessedTickArgs(benchmark::internal::Benchmark* b)
{
    for (const auto& [w, h] : {std::pair{640, 480}, std::pair{1920, 1080}})
        for (int filter = 0; filter <= 5; ++filter)
            b->Args({w, h, filter});
}

// Where a processed tick's time goes besides the filter: the in-place flip, the
// work images (fresh each tick: first writes fault their pages in), and the copy
// to the view. "copy_into_fresh" against "copy_into_reused" is the price of the
// per-tick work images.
void BM_ProcessedTickFixedCosts(benchmark::State& state)
{
    cv::Mat frame = RealisticFrame(SizeOf(state));
    cv::Mat reused(frame.size(), CV_8UC3);
    QImage picture;
    IplImageToBitmap(&picture, &frame);
    double flip = 0, fresh = 0, kept = 0, toView = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        OrientInPlace(frame, FlipMirror);
        flip += SecondsSince(start);
        start = Clock::now();
        {
            cv::Mat colour(frame.size(), CV_8UC3);
            cv::Mat grey(frame.size(), CV_8UC1);
            frame.copyTo(colour);
            benchmark::DoNotOptimize(grey.data);
        }
        fresh += SecondsSince(start);
        start = Clock::now();
        frame.copyTo(reused);
        benchmark::ClobberMemory();
        kept += SecondsSince(start);
        start = Clock::now();
        IplImageToBitmap(&picture, &reused);
        benchmark::ClobberMemory();
        toView += SecondsSince(start);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["flip_ms"] = flip / n * 1e3;
    state.counters["copy_into_fresh_ms"] = fresh / n * 1e3;
    state.counters["copy_into_reused_ms"] = kept / n * 1e3;
    state.counters["to_view_ms"] = toView / n * 1e3;
}
BENCHMARK(BM_ProcessedTickFixedCosts)->Args({640, 480})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

// --- the 32-bit display picture ---------------------------------------------------

// The frame work of one frame (orientation, filter, conversion into the display
// picture) against the bare OpenCV calls: the filter into an existing image, then
// one cvtColor BGR -> BGRA into an existing 32-bit picture.
void BM_DisplayFrame(benchmark::State& state)
{
    const auto filter = static_cast<FilterKind>(state.range(2));
    cv::Mat frame = RealisticFrame(SizeOf(state));
    cv::Mat colour(frame.size(), CV_8UC3), grey(frame.size(), CV_8UC1), bgra(frame.size(), CV_8UC4);
    QImage picture;
    RenderScratch scratch;
    RenderDisplayFrame(frame, FlipNone, filter, picture, scratch);
    double ours = 0, baseline = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        ApplyFilter(filter, frame, colour, grey);
        cv::cvtColor(colour, bgra, cv::COLOR_BGR2BGRA);
        benchmark::ClobberMemory();
        baseline += SecondsSince(start);
        start = Clock::now();
        RenderDisplayFrame(frame, FlipNone, filter, picture, scratch);
        benchmark::ClobberMemory();
        const double elapsed = SecondsSince(start);
        ours += elapsed;
        state.SetIterationTime(elapsed);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours / n * 1e3;
    state.counters["bare_ms"] = baseline / n * 1e3;
    state.counters["ratio_to_bare"] = ours / baseline;
}
BENCHMARK(BM_DisplayFrame)->Apply(ProcessedTickArgs)->UseManualTime()->Unit(benchmark::kMillisecond);

// Painting a shown 1080p picture: the 32-bit display picture against the 24-bit
// bitmap the view used to paint (Qt converts that one pixel by pixel on every repaint).
void BM_Paint1080p(benchmark::State& state)
{
    const cv::Mat frame = RealisticFrame({1920, 1080});
    QImage display;
    RenderScratch scratch;
    cv::Mat work = frame.clone();
    RenderDisplayFrame(work, FlipNone, FilterNormalColor, display, scratch);
    QImage bitmap;
    IplImageToBitmap(&bitmap, &frame);
    QImage target(1920, 1080, QImage::Format_RGB32); // a raster backing store
    double ours = 0, baseline = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        {
            QPainter painter(&target);
            painter.drawImage(target.rect(), bitmap);
        }
        baseline += SecondsSince(start);
        start = Clock::now();
        {
            QPainter painter(&target);
            painter.drawImage(target.rect(), display);
        }
        const double elapsed = SecondsSince(start);
        ours += elapsed;
        state.SetIterationTime(elapsed);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["rgb32_ms"] = ours / n * 1e3;
    state.counters["bgr888_ms"] = baseline / n * 1e3;
    state.counters["ratio_to_bgr888"] = ours / baseline;
}
BENCHMARK(BM_Paint1080p)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- the window ---------------------------------------------------------------

// Has a new frame on every take, alternating two buffers: no allocation.
class EveryTickStream : public ICaptureStream {
public:
    explicit EveryTickStream(const cv::Mat& frame) : next_(frame.clone()) { }
    void Configure(const StreamConfig&) override { }
    void SetFrameReadyCallback(std::function<void()> callback) override { ready_ = std::move(callback); }
    void Start() override { }
    using ICaptureStream::TakeFrame;
    FrameResult TakeFrame(cv::Mat& frame, FrameStamp&) override
    {
        if (frame.size() != next_.size())
            frame = next_.clone();
        std::swap(frame, next_);
        return FrameResult::Frame;
    }
    void Announce() { ready_(); }

private:
    std::function<void()> ready_;
    cv::Mat next_;
};

// A shown main window on a simulated camera file of its own.
struct BenchWindow {
    explicit BenchWindow(const std::string& cameras, bool pipeServer = false)
    {
        const std::string path = dir.filePath(QStringLiteral("cameras.json")).toStdString();
        std::ofstream(path) << cameras;
        TForm1Options options;
        options.StartPipeServer = pipeServer;
        options.PipeFolder = dir.path();
        options.ConfigFolder = dir.filePath(QStringLiteral("config"));
        options.ExecutablePath = dir.filePath(QStringLiteral("lensorva"));
        options.CameraSwitchDelayMs = 0;
        options.ShowMessage = [](const QString&) {};
        form = std::make_unique<TForm1>(std::make_shared<simulated::Backend>(path), options);
        form->resize(1900, 1040);
        form->show();
        QApplication::processEvents();
    }
    // The window's controller of that type.
    template <class T> T& Controller() const { return *form->findChild<T*>(); }
    // Runs the frame work on a stream that always has a new frame.
    EveryTickStream& InstallEveryTickStream()
    {
        auto stream = std::make_unique<EveryTickStream>(RealisticFrame({1920, 1080}));
        EveryTickStream& installed = *stream;
        Controller<CaptureController>().ReplaceStream(std::move(stream));
        Widget<QTimer>(*form, "Timer1")->start();
        installed.Announce();
        return installed;
    }
    // Waits for the worker's next finished frame, then the window's tick takes it.
    void NextFrame() { Controller<FrameLoop>().Worker()->WaitForFinished(std::chrono::seconds(10)); }
    QTemporaryDir dir;
    std::unique_ptr<TForm1> form;
};

constexpr const char* k1080pCamera = R"({"cameras": [{"name": "Bench Cam", "fps": 30,
    "formats": [{"width": 1920, "height": 1080, "fourcc": "MJPG"}]}]})";

void BM_NeutralTickAllocations(benchmark::State& state)
{
    BenchWindow window(k1080pCamera);
    TForm1& form = *window.form;
    window.InstallEveryTickStream();
    window.NextFrame();
    form.Timer1Timer(); // the first frame sizes the picture and the view
    QApplication::processEvents();
    cv::Mat frame = RealisticFrame({1920, 1080});
    QImage picture;
    RenderScratch scratch;
    RenderDisplayFrame(frame, FlipNone, FilterNormalColor, picture, scratch);
    uint64_t allocations = 0, frameWorkAllocations = 0, ticksThatAllocated = 0;
    for (auto _ : state) {
        state.PauseTiming();
        window.NextFrame();
        state.ResumeTiming();
        {
            // The GUI thread's part: take the finished frame, swap it in, size, status.
            const AllocationScope scope;
            form.Timer1Timer();
            allocations += scope.count();
            ticksThatAllocated += scope.count() > 0;
        }
        {
            // The worker's part, here on this thread so its allocations can be counted.
            const AllocationScope scope;
            RenderDisplayFrame(frame, FlipNone, FilterNormalColor, picture, scratch);
            frameWorkAllocations += scope.count();
        }
        state.PauseTiming();
        QApplication::processEvents(); // the repaint, as between real frames
        state.ResumeTiming();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["allocs_per_tick"] = static_cast<double>(allocations) / n;
    state.counters["frame_work_allocs_per_tick"] = static_cast<double>(frameWorkAllocations) / n;
    // Expected: only the ticks that publish the mean interval (every 101st) allocate, for the status text.
    state.counters["ticks_that_allocated"] = static_cast<double>(ticksThatAllocated);
    form.btnStopClick(nullptr);
}
BENCHMARK(BM_NeutralTickAllocations)->Iterations(1010)->Unit(benchmark::kMicrosecond);

// Time the GUI thread spends per shown 1080p frame, for each filter: the tick that
// swaps the finished frame in and the repaint it causes, against the frame work
// the worker does for it (what the GUI thread used to do itself), same run.
void BM_GuiThreadPerFrame1080p(benchmark::State& state)
{
    BenchWindow window(k1080pCamera);
    TForm1& form = *window.form;
    const auto filter = static_cast<FilterKind>(state.range(0));
    window.Controller<FrameLoop>().SetFilterMode(filter);
    window.InstallEveryTickStream();
    window.NextFrame();
    form.Timer1Timer();
    QApplication::processEvents();
    const cv::Mat original = RealisticFrame({1920, 1080});
    cv::Mat frame;
    QImage picture;
    RenderScratch scratch;
    double tick = 0, repaint = 0, frameWork = 0;
    for (auto _ : state) {
        state.PauseTiming();
        window.NextFrame();
        state.ResumeTiming();
        auto start = Clock::now();
        form.Timer1Timer();
        const double elapsed = SecondsSince(start);
        tick += elapsed;
        start = Clock::now();
        Widget<TViewImage>(form, "image1")->repaint();
        const double painted = SecondsSince(start);
        repaint += painted;
        state.SetIterationTime(elapsed + painted);
        state.PauseTiming();
        original.copyTo(frame);
        start = Clock::now();
        RenderDisplayFrame(frame, FlipNone, filter, picture, scratch);
        frameWork += SecondsSince(start);
        state.ResumeTiming();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["tick_ms"] = tick / n * 1e3;
    state.counters["repaint_ms"] = repaint / n * 1e3;
    state.counters["gui_ms"] = (tick + repaint) / n * 1e3;
    state.counters["frame_work_ms"] = frameWork / n * 1e3;
    state.counters["gui_to_frame_work"] = (tick + repaint) / frameWork;
    form.btnStopClick(nullptr);
}
BENCHMARK(BM_GuiThreadPerFrame1080p)->DenseRange(0, 5)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

std::optional<double> RoundTripMs(const std::string& path)
{
    const auto start = Clock::now();
    int error = 0;
    platform::UniqueFd fd = platform::ConnectLocal(path, error);
    static const std::string request = "{}";
    if (!fd || ::send(fd.get(), request.data(), request.size(), MSG_NOSIGNAL) < 0)
        return std::nullopt;
    char buffer[4096];
    if (::recv(fd.get(), buffer, sizeof buffer, 0) <= 0)
        return std::nullopt;
    return SecondsSince(start) * 1e3;
}

// Remote round trips ("{}") while the window shows a simulated 1080p30 camera
// through the given filter, against the same requests with capture stopped.
void BM_RemoteWhileFiltering1080p(benchmark::State& state)
{
    BenchWindow window(k1080pCamera, true);
    TForm1& form = *window.form;
    const std::string path = window.dir.filePath(QStringLiteral("CameraControl_IPC_Server")).toStdString();
    const auto measure = [&](int requests) {
        std::vector<double> times;
        std::atomic<bool> done{false};
        std::thread client([&] {
            for (int i = 0; i < requests; ++i) {
                if (const auto ms = RoundTripMs(path))
                    times.push_back(*ms);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            done = true;
        });
        while (!done)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        client.join();
        std::sort(times.begin(), times.end());
        return times;
    };
    const auto percentile = [](const std::vector<double>& times, double p) {
        return times.empty() ? 0.0 : times[std::min(times.size() - 1, static_cast<size_t>(p * times.size()))];
    };
    std::vector<double> idle, busy;
    for (auto _ : state) {
        idle = measure(200);
        window.Controller<FrameLoop>().SetFilterMode(static_cast<FilterKind>(state.range(0)));
        Widget<TFormatListBox>(form, "lbDetail")->SetItemIndex(0);
        form.Action_StartExecute(nullptr);
        measure(20); // the first frames
        busy = measure(400);
        form.btnStopClick(nullptr);
    }
    state.counters["median_ms"] = percentile(busy, 0.5);
    state.counters["p99_ms"] = percentile(busy, 0.99);
    state.counters["idle_median_ms"] = percentile(idle, 0.5);
    state.counters["idle_p99_ms"] = percentile(idle, 0.99);
    state.counters["answered"] = static_cast<double>(busy.size());
}
BENCHMARK(BM_RemoteWhileFiltering1080p)
    ->Arg(FilterNormalColor)
    ->Arg(FilterGaussianBlur)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// Frames shown per second in the running window: a simulated 1080p camera at
// 30 fps, neutral path, 10 seconds of the real event loop.
void BM_Simulated1080pShownFps(benchmark::State& state)
{
    BenchWindow window(k1080pCamera);
    TForm1& form = *window.form;
    int shown = 0, skipped = 0, lastNumber = -1;
    // The red channel carries the camera's frame number (mod 256); looked at more
    // often than frames come.
    QTimer watch;
    watch.setInterval(4);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const cv::Mat& frame = window.Controller<FrameLoop>().Frame();
        if (frame.empty())
            return;
        const int number = frame.at<cv::Vec3b>(0, 0)[2];
        if (number == lastNumber)
            return;
        if (lastNumber >= 0)
            skipped += (number - lastNumber + 256) % 256 - 1;
        lastNumber = number;
        ++shown;
    });
    double seconds = 0;
    for (auto _ : state) {
        Widget<TFormatListBox>(form, "lbDetail")->SetItemIndex(0);
        form.Action_StartExecute(nullptr);
        watch.start();
        QEventLoop loop;
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        const auto start = Clock::now();
        loop.exec();
        seconds = SecondsSince(start);
        watch.stop();
        form.btnStopClick(nullptr);
    }
    state.counters["shown_fps"] = shown / seconds;
    state.counters["frames_skipped"] = skipped;
}
BENCHMARK(BM_Simulated1080pShownFps)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
} // namespace lensorva::bench
