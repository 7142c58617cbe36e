// SPDX-License-Identifier: GPL-3.0-or-later
// Measuring a shown picture (histogram, clipping, mean, sharpness) against the bare
// OpenCV calls that give the same figures, on the same 1080p picture in one run.
#include "processing/frame_analysis.h"
#include "processing/frame_measurement.h"

#include <QImage>
#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include <chrono>

namespace lensorva::bench {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A camera-like 1080p picture in display memory (B, G, R, X): gradients, shapes, noise.
QImage ShownPicture()
{
    cv::Mat frame(1080, 1920, CV_8UC3);
    for (int y = 0; y < frame.rows; ++y)
        for (int x = 0; x < frame.cols; ++x)
            frame.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(60 + 100 * x / frame.cols), uchar(80 + 90 * y / frame.rows),
                                                  uchar(120 + 60 * (x + y) / (frame.cols + frame.rows)));
    cv::circle(frame, {640, 540}, 360, {40, 40, 200}, cv::FILLED, cv::LINE_AA);
    cv::rectangle(frame, cv::Rect(960, 270, 600, 480), {220, 200, 30}, cv::FILLED);
    cv::putText(frame, "Lensorva 1080p", {200, 950}, cv::FONT_HERSHEY_SIMPLEX, 4, {250, 250, 250}, 8);
    cv::Mat noise(frame.size(), CV_8UC3);
    cv::randn(noise, 0, 4);
    frame += noise;
    QImage picture(frame.cols, frame.rows, QImage::Format_RGB32);
    cv::Mat target(picture.height(), picture.width(), CV_8UC4, picture.bits(), size_t(picture.bytesPerLine()));
    cv::cvtColor(frame, target, cv::COLOR_BGR2BGRA);
    return picture;
}

// The frame work's measurement of one picture against the bare calls: the grey picture
// (cvtColor), its histogram (calcHist) and its Laplacian (into 16 bits), each into
// storage kept between runs. "Bare" computes no mean, clipping or variance at all.
void BM_Measurement1080p(benchmark::State& state)
{
    const QImage picture = ShownPicture();
    const cv::Mat pixels(picture.height(), picture.width(), CV_8UC4, const_cast<uchar*>(picture.constBits()),
                         size_t(picture.bytesPerLine()));
    FrameAnalysisSwitches switches;
    switches.RequestMeasurement();
    FrameAnalyser analyser;
    analyser.Follow(&switches);
    FrameAnalysis out;
    cv::Mat grey, histogram, laplacian;
    const int channels[] = {0};
    const int bins[] = {256};
    const float range[] = {0, 256};
    const float* ranges[] = {range};
    double ours = 0, baseline = 0, greyOnly = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        cv::cvtColor(pixels, grey, cv::COLOR_BGRA2GRAY);
        const double converted = SecondsSince(start);
        const auto afterConversion = Clock::now();
        cv::calcHist(&grey, 1, channels, cv::Mat(), histogram, 1, bins, ranges);
        cv::Laplacian(grey, laplacian, CV_16S);
        benchmark::ClobberMemory();
        greyOnly += SecondsSince(afterConversion);
        baseline += converted + SecondsSince(afterConversion);
        start = Clock::now();
        analyser.Analyse(picture, {true, 1}, out);
        benchmark::ClobberMemory();
        const double elapsed = SecondsSince(start);
        ours += elapsed;
        state.SetIterationTime(elapsed);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours / n * 1e3;
    state.counters["bare_ms"] = baseline / n * 1e3;
    state.counters["ratio_to_bare"] = ours / baseline;
    // Stricter: against histogram and Laplacian of a picture that is grey already.
    state.counters["ratio_to_grey_bare"] = ours / greyOnly;
}
BENCHMARK(BM_Measurement1080p)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
} // namespace lensorva::bench
