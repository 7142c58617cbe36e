// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <opencv2/core/mat.hpp>

#include <array>
#include <cstdint>

namespace lensorva {

// What the exposure and focus read-outs show of one picture.
//
// Luminance is Rec. 601: Y = 0.299 R + 0.587 G + 0.114 B, in 15-bit fixed point and
// rounded, Y = (9798 R + 19235 G + 3735 B + 16384) >> 15 (exactly what OpenCV's grey
// conversion computes, so the figures match a picture converted to grey by it).
//
// Sharpness is the variance of the Laplacian of the luminance: the 4-neighbour kernel
// [0 1 0; 1 -4 1; 0 1 0] over every pixel that has all four neighbours (a picture
// smaller than 3x3 has none: 0). Blur softens edges and lowers it; it rises with noise
// and detail, so compare it only between pictures of one scene at one exposure.
struct FrameMeasurement {
    int width = 0;
    int height = 0;
    double mean = 0;        // mean luminance, 0 to 255
    double clippedLow = 0;  // fraction of pixels whose luminance is 0
    double clippedHigh = 0; // fraction of pixels whose luminance is 255
    double sharpness = 0;
    std::array<uint32_t, 256> histogram{}; // pixels per luminance
};

// Work images kept between measurements, so a steady stream allocates nothing.
struct MeasurementScratch {
    cv::Mat grey;
};

// The luminance of an 8-bit picture: CV_8UC4 is B, G, R and an ignored byte (a
// Format_RGB32 picture's memory), CV_8UC3 is B, G, R, CV_8UC1 is taken as luminance.
// `grey` is written in place when it has the size already. Throws for other types.
void LuminanceOf(const cv::Mat& picture, cv::Mat& grey);

// Histogram, clipping, mean and sharpness of a luminance picture (CV_8UC1).
void MeasureLuminance(const cv::Mat& grey, FrameMeasurement& out);

// Both of the above. An empty picture measures as all zeros.
void MeasureFrame(const cv::Mat& picture, FrameMeasurement& out, MeasurementScratch& scratch);

} // namespace lensorva
