#pragma once

#include <QImage>
#include <opencv2/core/mat.hpp>

namespace lensorva {

// Copies an 8-bit, 3-channel (blue, green, red) image into a 24-bit picture of the
// same byte order, row by row, honouring the source's row stride. The picture
// keeps its storage when it already has the image's size and format. A null or
// empty image, a null picture, or an image of any other layout changes nothing.
// Makes `Bitmap` a 24-bit picture of `size`, keeping its storage when it already is
// one; false when it cannot be had (out of memory).
bool PrepareBitmap(QImage& Bitmap, cv::Size size);

// The picture's pixels as an 8-bit BGR matrix (no copy; valid while the picture is unchanged).
cv::Mat BitmapPixels(QImage& Bitmap);

void IplImageToBitmap(QImage* Bitmap, const cv::Mat* Image);

} // namespace lensorva
