// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <opencv2/core/mat.hpp>

namespace lensorva {

// Encodes an 8-bit BGR image as a one-frame GIF in memory: giflib's median-cut
// quantizer reduces it to at most 256 colours (no dithering). Throws
// std::runtime_error when giflib fails or the image is too large for a GIF.
QByteArray EncodeGif(const cv::Mat& image);

} // namespace lensorva
