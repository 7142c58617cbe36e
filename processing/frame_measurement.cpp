// SPDX-License-Identifier: GPL-3.0-or-later
#include "processing/frame_measurement.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace lensorva {

namespace {

// Pixels per luminance of one row band, counted into four tables so that runs of
// equal neighbours do not wait on each other's increments.
void CountHistogram(const cv::Mat& grey, std::array<uint32_t, 256>& histogram)
{
    // Four zeroed tables of 256 counts each; neighbouring pixels with equal luminance increment
    // different tables instead of one counter in turn.
    std::array<std::array<uint32_t, 256>, 4> counts{};
    for (int y = 0; y < grey.rows; ++y) {
        const uchar* row = grey.ptr<uchar>(y);
        int x = 0;
        for (; x + 4 <= grey.cols; x += 4) {
            ++counts[0][row[x]];
            ++counts[1][row[x + 1]];
            ++counts[2][row[x + 2]];
            ++counts[3][row[x + 3]];
        }
        // The last width % 4 pixels of a row go into the first table: for 10 columns, x 0 to 7 are
        // counted four at a time and x 8 and 9 here.
        for (; x < grey.cols; ++x)
            ++counts[0][row[x]];
    }
    // Adding the four tables gives each luminance's pixel count; a bin is 32 bits wide.
    for (int i = 0; i < 256; ++i)
        histogram[static_cast<size_t>(i)] = counts[0][i] + counts[1][i] + counts[2][i] + counts[3][i];
}

// Sum and sum of squares of the 4-neighbour Laplacian over one interior row.
// 16-bit products summed in 32 bits a block at a time: |L| <= 1020, so a block of
// 1024 squares stays below 2^31; the block sums go into 64 bits.
void AddLaplacianRow(const uchar* above, const uchar* row, const uchar* below, int width, int64_t& sum,
                     int64_t& squares)
{
    constexpr int kBlock = 1024;
    // Only columns 1 to width-2 have both side neighbours; for width 2050 the blocks are x 1 to
    // 1024 and x 1025 to 2048.
    for (int start = 1; start < width - 1; start += kBlock) {
        const int end = std::min(width - 1, start + kBlock);
        int32_t blockSum = 0;
        int32_t blockSquares = 0;
        for (int x = start; x < end; ++x) {
            // With 8-bit inputs the value lies between -1020 and 1020, so one square is at most
            // 1040400 and fits in 32 bits.
            const int32_t laplacian = int32_t{above[x]} + below[x] + row[x - 1] + row[x + 1] - 4 * int32_t{row[x]};
            blockSum += laplacian;
            blockSquares += laplacian * laplacian;
        }
        sum += blockSum;
        squares += blockSquares;
    }
}

double LaplacianVariance(const cv::Mat& grey)
{
    // Below 3 rows or columns no pixel has all four neighbours, so there is nothing to average.
    if (grey.rows < 3 || grey.cols < 3)
        return 0;
    int64_t sum = 0;
    int64_t squares = 0;
    for (int y = 1; y < grey.rows - 1; ++y)
        AddLaplacianRow(grey.ptr<uchar>(y - 1), grey.ptr<uchar>(y), grey.ptr<uchar>(y + 1), grey.cols, sum, squares);
    // The number of interior pixels summed: a 640x480 picture gives 638 * 478 = 304964.
    const double count = static_cast<double>(grey.rows - 2) * (grey.cols - 2);
    const double mean = static_cast<double>(sum) / count;
    // Variance as mean of squares minus squared mean; clamping at 0 keeps a tiny negative from
    // rounding out of the result.
    return std::max(0.0, static_cast<double>(squares) / count - mean * mean);
}

} // namespace

void LuminanceOf(const cv::Mat& picture, cv::Mat& grey)
{
    switch (picture.type()) {
    case CV_8UC4:
        cv::cvtColor(picture, grey, cv::COLOR_BGRA2GRAY);
        return;
    case CV_8UC3:
        cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);
        return;
    case CV_8UC1:
        picture.copyTo(grey);
        return;
    default:
        // CV_Error throws a cv::Exception, so any other type or depth never reaches the
        // measurement.
        CV_Error(cv::Error::StsUnsupportedFormat, "a measured picture must have 8-bit B, G, R (and X) pixels");
    }
}

void MeasureLuminance(const cv::Mat& grey, FrameMeasurement& out)
{
    CV_Assert(grey.empty() || grey.type() == CV_8UC1);
    // Reset first so no figure of an earlier measurement survives, including for an empty picture,
    // which keeps width and height 0.
    out = FrameMeasurement{};
    out.width = grey.cols;
    out.height = grey.rows;
    if (grey.empty())
        return;
    CountHistogram(grey, out.histogram);
    const double pixels = static_cast<double>(grey.total());
    double total = 0;
    for (int i = 0; i < 256; ++i)
        total += static_cast<double>(i) * out.histogram[static_cast<size_t>(i)];
    out.mean = total / pixels;
    // The first bin holds luminance 0 and the last 255, so these are the fractions of fully black
    // and fully white pixels.
    out.clippedLow = out.histogram.front() / pixels;
    out.clippedHigh = out.histogram.back() / pixels;
    out.sharpness = LaplacianVariance(grey);
}

void MeasureFrame(const cv::Mat& picture, FrameMeasurement& out, MeasurementScratch& scratch)
{
    // Returns before conversion, leaving the scratch image as it was.
    if (picture.empty()) {
        out = FrameMeasurement{};
        return;
    }
    LuminanceOf(picture, scratch.grey);
    MeasureLuminance(scratch.grey, out);
}

} // namespace lensorva
