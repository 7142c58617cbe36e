// SPDX-License-Identifier: GPL-3.0-or-later
// Painting the live view: a 1280 x 720 viewport onto a 1080p picture at zoom 10 and
// 0.1 against zoom 1 (the cost must follow the visible part, not the scaled
// picture), and a whole 1080p paint at zoom 1 against the frame-to-bitmap copy.
#include "processing/frame_timing.h"
#include "processing/image_to_bitmap.h"
#include "view/view_paint.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>

namespace lensorva::bench {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

const cv::Size kFrame(1920, 1080);
const QSize kViewport(1280, 720);

cv::Mat CameraLikeFrame()
{
    cv::Mat frame(kFrame, CV_8UC3);
    for (int y = 0; y < frame.rows; ++y)
        for (int x = 0; x < frame.cols; ++x)
            frame.at<cv::Vec3b>(y, x) =
                cv::Vec3b(static_cast<uchar>(x * 255 / frame.cols), static_cast<uchar>(y * 255 / frame.rows),
                          static_cast<uchar>((x ^ y) & 255));
    cv::Mat noise(kFrame, CV_8UC3);
    cv::randn(noise, cv::Scalar::all(128), cv::Scalar::all(6));
    cv::addWeighted(frame, 1.0, noise, 1.0, -128.0, frame);
    return frame;
}

// The view's picture in the format under test (0: 24-bit as today, 1: 32-bit).
QImage Picture(int format)
{
    const cv::Mat frame = CameraLikeFrame();
    QImage picture;
    IplImageToBitmap(&picture, &frame);
    return format == 0 ? picture : picture.convertToFormat(QImage::Format_RGB32);
}

// One paint event of the view: the viewport shows `visible` (view coordinates) of a
// view of `control` size; the window's backing store is 32-bit. `magnifier` is the view's.
void PaintVisible(QImage& backingStore, const QImage& picture, QSize control, const QRect& visible, bool whole,
                  TViewMagnifier& magnifier)
{
    QPainter painter(&backingStore);
    painter.translate(-visible.topLeft());
    painter.setClipRect(visible);
    if (whole)
        painter.drawImage(QRect(QPoint(0, 0), control), picture); // the simple way, for comparison
    else
        magnifier.Paint(painter, picture, control, visible);
}

// The viewport scrolled to the middle of the view (the whole view when it is smaller).
QRect VisiblePart(QSize control)
{
    const QSize size = kViewport.boundedTo(control);
    return QRect(QPoint((control.width() - size.width()) / 2, (control.height() - size.height()) / 2), size);
}

void BM_PaintViewport(benchmark::State& state)
{
    const double zoom = static_cast<double>(state.range(0)) / 10.0;
    const QImage picture = Picture(static_cast<int>(state.range(1)));
    QImage backingStore(kViewport, QImage::Format_RGB32);
    const QSize oneToOne(kFrame.width, kFrame.height);
    const QSize zoomed = ZoomedSize(kFrame.width, kFrame.height, zoom);
    TViewMagnifier magnifier;
    double ours = 0, baseline = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        PaintVisible(backingStore, picture, oneToOne, VisiblePart(oneToOne), false, magnifier);
        benchmark::ClobberMemory();
        baseline += SecondsSince(start);
        start = Clock::now();
        PaintVisible(backingStore, picture, zoomed, VisiblePart(zoomed), false, magnifier);
        benchmark::ClobberMemory();
        const double elapsed = SecondsSince(start);
        ours += elapsed;
        state.SetIterationTime(elapsed);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["zoomed_us"] = ours / n * 1e6;
    state.counters["zoom1_us"] = baseline / n * 1e6;
    state.counters["ratio_to_zoom1"] = ours / baseline;
}
// Zoom in tenths (10.0, 1.0, 0.1) and the picture's format (0: 24-bit, 1: 32-bit).
BENCHMARK(BM_PaintViewport)->ArgsProduct({{100, 10, 1}, {0, 1}})->UseManualTime()->Unit(benchmark::kMicrosecond);

// What the exposed-part painting saves: the same viewport drawn by handing the
// painter the whole scaled picture and letting the clip do the rest.
void BM_PaintViewportWholePicture(benchmark::State& state)
{
    const double zoom = static_cast<double>(state.range(0)) / 10.0;
    const QImage picture = Picture(static_cast<int>(state.range(1)));
    QImage backingStore(kViewport, QImage::Format_RGB32);
    const QSize zoomed = ZoomedSize(kFrame.width, kFrame.height, zoom);
    TViewMagnifier magnifier;
    double whole = 0, ours = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        PaintVisible(backingStore, picture, zoomed, VisiblePart(zoomed), false, magnifier);
        benchmark::ClobberMemory();
        ours += SecondsSince(start);
        start = Clock::now();
        PaintVisible(backingStore, picture, zoomed, VisiblePart(zoomed), true, magnifier);
        benchmark::ClobberMemory();
        const double elapsed = SecondsSince(start);
        whole += elapsed;
        state.SetIterationTime(elapsed);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["whole_us"] = whole / n * 1e6;
    state.counters["exposed_us"] = ours / n * 1e6;
    state.counters["ratio_to_exposed"] = whole / ours;
}
BENCHMARK(BM_PaintViewportWholePicture)->Args({100, 0})->Args({100, 1})->UseManualTime()->Unit(benchmark::kMicrosecond);

// A whole 1080p picture painted at zoom 1 against copying the same frame into it.
void BM_PaintFrameAgainstFrameToBitmap(benchmark::State& state)
{
    const cv::Mat frame = CameraLikeFrame();
    const QImage picture = Picture(static_cast<int>(state.range(0)));
    QImage copy;
    IplImageToBitmap(&copy, &frame);
    const QSize size(kFrame.width, kFrame.height);
    QImage backingStore(size, QImage::Format_RGB32);
    TViewMagnifier magnifier;
    double paint = 0, toBitmap = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        IplImageToBitmap(&copy, &frame);
        benchmark::ClobberMemory();
        toBitmap += SecondsSince(start);
        start = Clock::now();
        PaintVisible(backingStore, picture, size, QRect(QPoint(0, 0), size), false, magnifier);
        benchmark::ClobberMemory();
        const double elapsed = SecondsSince(start);
        paint += elapsed;
        state.SetIterationTime(elapsed);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["paint_us"] = paint / n * 1e6;
    state.counters["to_bitmap_us"] = toBitmap / n * 1e6;
    state.counters["ratio_to_copy"] = paint / toBitmap;
}
BENCHMARK(BM_PaintFrameAgainstFrameToBitmap)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace lensorva::bench
