// SPDX-License-Identifier: GPL-3.0-or-later
// The pixel read-out on the first mouse move after a new frame, against converting
// that frame to a 24-bit bitmap (what reading the picture's size through the bitmap
// cost): the read-out must not grow with the frame.
#include "view/pixel_readout.h"
#include "view/view_image.h"

#include <QImage>
#include <benchmark/benchmark.h>

#include <chrono>

namespace lensorva::bench {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_PixelReadoutAfterNewFrame(benchmark::State& state)
{
    const QSize frame(1920, 1080);
    QImage next(frame, QImage::Format_RGB32);
    next.fill(Qt::darkCyan);
    TViewImage view;
    view.resize(frame);
    QImage shown = next.copy();
    view.SwapPicture(shown);
    double readout = 0, toBitmap = 0;
    int x = 0;
    for (auto _ : state) {
        view.SwapPicture(next); // a new frame: the previous one comes back for reuse
        auto start = Clock::now();
        int pixelX = 0, pixelY = 0;
        benchmark::DoNotOptimize(ImagePointToPixel(&view, x, 540, pixelX, pixelY));
        benchmark::DoNotOptimize(pixelX);
        readout += SecondsSince(start);
        x = (x + 7) % frame.width();

        start = Clock::now();
        QImage bitmap = view.DisplayPicture().convertToFormat(QImage::Format_BGR888);
        benchmark::DoNotOptimize(bitmap.constBits());
        toBitmap += SecondsSince(start);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["readout_us"] = readout / n * 1e6;
    state.counters["to_bitmap_us"] = toBitmap / n * 1e6;
    state.counters["ratio_to_bitmap"] = readout / toBitmap;
}
// Timed as a whole: each iteration also makes the bitmap it is compared with.
BENCHMARK(BM_PixelReadoutAfterNewFrame)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace lensorva::bench
