// The frame path: copy to the view, processed ticks against the bare filters,
// allocations of the neutral path, the GUI thread's time per tick, and the frame
// rate a simulated 1080p camera reaches in the window.
#include "allocation_counter.h"

#include "app/Unit1.h"
#include "camera/format_list_box.h"
#include "platform/capture_stream.h"
#include "platform/simulated/simulated_backend.h"
#include "processing/image_process.h"
#include "processing/image_to_bitmap.h"
#include "view/view_image.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cstring>
#include <fstream>
#include <vector>

namespace lensorva::bench {
namespace {

using Clock = std::chrono::steady_clock;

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
            frame.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<uchar>(60 + 100 * x / size.width),
                                                  static_cast<uchar>(80 + 90 * y / size.height),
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

// --- processed tick against the bare filter ---------------------------------------

void BM_ProcessedTick(benchmark::State& state)
{
    const int filter = static_cast<int>(state.range(2));
    const cv::Mat original = RealisticFrame(SizeOf(state));
    cv::Mat frame = original.clone();
    cv::Mat colour(original.size(), CV_8UC3), grey(original.size(), CV_8UC1);
    QImage picture;
    IplImageToBitmap(&picture, &original);
    double ours = 0, baseline = 0;
    for (auto _ : state) {
        // The bare OpenCV calls of the filter, into images that already exist.
        auto start = Clock::now();
        ApplyFilter(filter, frame, colour, grey);
        benchmark::ClobberMemory();
        baseline += SecondsSince(start);
        // The whole processed path: mirror in place, fresh work images, filter, copy to the view.
        start = Clock::now();
        RenderFrame(frame, 1, filter, picture);
        benchmark::ClobberMemory();
        const double elapsed = SecondsSince(start);
        ours += elapsed;
        state.SetIterationTime(elapsed);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["tick_ms"] = ours / n * 1e3;
    state.counters["filter_ms"] = baseline / n * 1e3;
    state.counters["overhead_pct"] = (ours / baseline - 1.0) * 100.0;
}
void ProcessedTickArgs(benchmark::internal::Benchmark* b)
{
    for (const auto& [w, h] : {std::pair{640, 480}, std::pair{1920, 1080}})
        for (int filter = 0; filter <= 5; ++filter)
            b->Args({w, h, filter});
}
BENCHMARK(BM_ProcessedTick)->Apply(ProcessedTickArgs)->UseManualTime()->Unit(benchmark::kMillisecond);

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
        OrientInPlace(frame, 1);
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

// --- the window's tick ----------------------------------------------------------

// Hands out a new frame on every take, alternating two buffers: no allocation.
class EveryTickStream : public ICaptureStream {
public:
    explicit EveryTickStream(const cv::Mat& frame) : next_(frame.clone()) {}
    void setProperty(int, double) override {}
    void start() override {}
    FrameResult takeFrame(cv::Mat& frame) override
    {
        if (frame.size() != next_.size())
            frame = next_.clone();
        std::swap(frame, next_);
        return FrameResult::Frame;
    }

private:
    cv::Mat next_;
};

// A shown main window on a simulated camera file of its own.
struct BenchWindow {
    explicit BenchWindow(const std::string& cameras)
    {
        const std::string path = dir.filePath(QStringLiteral("cameras.json")).toStdString();
        std::ofstream(path) << cameras;
        TForm1Options options;
        options.StartPipeServer = false;
        options.CameraSwitchDelayMs = 0;
        options.ShowMessage = [](const QString&) {};
        form = std::make_unique<TForm1>(std::make_shared<simulated::Backend>(path), options);
        form->show();
        QApplication::processEvents();
    }
    QTemporaryDir dir;
    std::unique_ptr<TForm1> form;
};

constexpr const char* k1080pCamera = R"({"cameras": [{"name": "Bench Cam", "fps": 30,
    "formats": [{"width": 1920, "height": 1080, "fourcc": "MJPG"}]}]})";

void BM_NeutralTickAllocations(benchmark::State& state)
{
    BenchWindow window(k1080pCamera);
    TForm1& form = *window.form;
    form.FCapture = std::make_unique<EveryTickStream>(RealisticFrame({1920, 1080}));
    form.Timer1Timer(); // the first frame sizes the picture and the view
    QApplication::processEvents();
    uint64_t allocations = 0, frameWorkAllocations = 0, ticksThatAllocated = 0;
    for (auto _ : state) {
        {
            const AllocationScope scope;
            form.Timer1Timer();
            allocations += scope.count();
            ticksThatAllocated += scope.count() > 0;
        }
        {
            // The frame work alone, without asking Qt for a repaint.
            const AllocationScope scope;
            RenderFrame(form.FFrame, FlipNone, FilterNormalColor, form.image1->Picture());
            frameWorkAllocations += scope.count();
        }
        state.PauseTiming();
        QApplication::processEvents(); // the repaint, as between real ticks
        state.ResumeTiming();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["allocs_per_tick"] = static_cast<double>(allocations) / n;
    state.counters["frame_work_allocs_per_tick"] = static_cast<double>(frameWorkAllocations) / n;
    // Expected: only the ticks that publish the mean interval (every 101st) allocate, for the status text.
    state.counters["ticks_that_allocated"] = static_cast<double>(ticksThatAllocated);
    form.FCapture.reset();
}
BENCHMARK(BM_NeutralTickAllocations)->Iterations(1010)->Unit(benchmark::kMicrosecond);

// Time the GUI thread spends per tick at 1080p, for each filter: the tick itself
// and the repaint it causes.
void BM_GuiThreadPerTick1080p(benchmark::State& state)
{
    BenchWindow window(k1080pCamera);
    TForm1& form = *window.form;
    form.FCapture = std::make_unique<EveryTickStream>(RealisticFrame({1920, 1080}));
    form.FilterMode = static_cast<int>(state.range(0));
    form.Timer1Timer();
    QApplication::processEvents();
    double tick = 0, repaint = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        form.Timer1Timer();
        const double elapsed = SecondsSince(start);
        tick += elapsed;
        start = Clock::now();
        form.image1->repaint();
        repaint += SecondsSince(start);
        state.SetIterationTime(elapsed);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["tick_ms"] = tick / n * 1e3;
    state.counters["repaint_ms"] = repaint / n * 1e3;
    form.FCapture.reset();
}
BENCHMARK(BM_GuiThreadPerTick1080p)->DenseRange(0, 5)->UseManualTime()->Unit(benchmark::kMillisecond);

// Frames shown per second in the running window: a simulated 1080p camera at
// 30 fps, neutral path, 10 seconds of the real event loop and 1 ms timer.
void BM_Simulated1080pShownFps(benchmark::State& state)
{
    BenchWindow window(k1080pCamera);
    TForm1& form = *window.form;
    int shown = 0, skipped = 0, lastNumber = -1;
    // Runs after each tick: the red channel carries the camera's frame number (mod 256).
    QObject::connect(form.Timer1, &QTimer::timeout, [&] {
        if (form.FFrame.empty())
            return;
        const int number = form.FFrame.at<cv::Vec3b>(0, 0)[2];
        if (number == lastNumber)
            return;
        if (lastNumber >= 0)
            skipped += (number - lastNumber + 256) % 256 - 1;
        lastNumber = number;
        ++shown;
    });
    double seconds = 0;
    for (auto _ : state) {
        form.lbDetail->SetItemIndex(0);
        form.Action_StartExecute(nullptr);
        QEventLoop loop;
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        const auto start = Clock::now();
        loop.exec();
        seconds = SecondsSince(start);
        form.btnStopClick(nullptr);
    }
    state.counters["shown_fps"] = shown / seconds;
    state.counters["frames_skipped"] = skipped;
}
BENCHMARK(BM_Simulated1080pShownFps)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
} // namespace lensorva::bench
