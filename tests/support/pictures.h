// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "processing/frame_measurement.h"

#include <opencv2/core/mat.hpp>

#include <array>
#include <cstdint>
#include <vector>

namespace lensorva::test {

// Pictures for tests and their figures worked out the long way, to hold the program's
// against.

// Rec. 601 luminance in 15-bit fixed point, rounded, as the measurement documents it.
int Luminance(int b, int g, int r);

// The simulated cameras' pattern, frame n: B = x, G = y, R = n (mod 256).
cv::Mat Pattern(int width, int height, int frameNumber = 0);
// The luminance histogram of that frame, counted from the pattern's rule.
std::array<uint32_t, 256> PatternHistogram(int width, int height, int frameNumber);
// Whether `image` is one frame of the pattern at that size, left to right reversed when
// `mirrored` (as a saved frame of a mirrored view).
bool ShowsPattern(const cv::Mat& image, int width, int height, bool mirrored = false);
// The same for a simulated MJPG camera: exactly one frame of the pattern as its JPEG
// picture (quality 90) decodes.
bool ShowsJpegPattern(const cv::Mat& image, int width, int height, bool mirrored = false);

// The program's measurement of a picture (any type MeasureFrame takes).
FrameMeasurement Measured(const cv::Mat& picture);

// The largest difference of any channel of any pixel; 1e9 when size or type differ.
double Difference(const cv::Mat& a, const cv::Mat& b);

// A BGR picture as a camera's JPEG (TurboJPEG, 4:2:0).
std::vector<uint8_t> Jpeg(const cv::Mat& bgr, int quality = 90);

} // namespace lensorva::test
