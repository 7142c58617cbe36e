// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <vector>

namespace lensorva::test {

// Pictures read back as 8-bit BGR by Qt's image readers (TIFF and WebP through its
// image format plug-ins), an independent decoder to hold the program's against.
// Empty when the file or the bytes cannot be read.
cv::Mat ReadImage(const QString& path);
cv::Mat DecodeImage(const QByteArray& bytes);
cv::Mat DecodeImage(const std::vector<uint8_t>& bytes);

// A BGR picture as a camera's JPEG: TurboJPEG, 4:2:0, at `quality`.
std::vector<uint8_t> EncodeJpeg(const cv::Mat& bgr, int quality);

} // namespace lensorva::test
