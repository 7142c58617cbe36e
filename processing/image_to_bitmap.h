// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <opencv2/core/mat.hpp>

namespace lensorva {

// Copies an 8-bit, 3-channel (blue, green, red) image into a 24-bit picture of the
// same byte order, row by row, honouring the source's row stride. The picture
// keeps its storage when it already has the image's size and format. A null or
// empty image, a null picture, or an image of any other layout changes nothing.
void IplImageToBitmap(QImage* Bitmap, const cv::Mat* Image);

} // namespace lensorva
