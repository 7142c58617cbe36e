// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "processing/image_process.h"

#include <QImage>
#include <opencv2/core/mat.hpp>

namespace lensorva {

// Makes `picture` a 32-bit display picture (Format_RGB32) of `size`, keeping its
// storage when it already is one; false when it cannot be had (out of memory).
bool PrepareDisplayPicture(QImage& picture, cv::Size size);

// The picture's pixels as an 8-bit BGRA matrix over its own memory (Format_RGB32
// is B, G, R, 0xFF in memory).
cv::Mat DisplayPixels(QImage& picture);

// Work images a renderer keeps between frames, so a steady stream allocates nothing.
struct RenderScratch {
    cv::Mat colour; // 8-bit BGR result of a colour filter
    cv::Mat grey;   // 8-bit grey work image
};

// One frame into the display picture, converted once to 32 bits: the frame is
// oriented in place (what the window keeps as the frame), filtered, and written
// into `picture`. False when nothing was written: a frame other than 8-bit BGR on
// the neutral path, which the 24-bit copy also leaves alone. OpenCV errors propagate.
bool RenderDisplayFrame(cv::Mat& frame, Orientation flipMode, FilterKind filterMode, QImage& picture,
                        RenderScratch& scratch);

} // namespace lensorva
