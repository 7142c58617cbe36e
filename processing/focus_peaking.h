// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QRgb>
#include <opencv2/core/mat.hpp>

namespace lensorva {

// The colour strong edges are marked with over the view.
inline constexpr QRgb kFocusPeakingColour = 0xffff2020;
// A pixel is marked where the 4-neighbour Laplacian of the luminance reaches this
// (sensor noise of a well lit webcam stays well below it; an in-focus edge passes it).
inline constexpr int kFocusPeakingThreshold = 40;

// Draws the focus peaking marks of a luminance picture (CV_8UC1) into `overlay`, a
// transparent picture of the same size (Format_ARGB32_Premultiplied) that is opaque
// `kFocusPeakingColour` where the edges are strong; its storage is reused when the
// size holds. False when the overlay cannot be had (out of memory).
bool DrawFocusPeaking(const cv::Mat& grey, QImage& overlay);

} // namespace lensorva
