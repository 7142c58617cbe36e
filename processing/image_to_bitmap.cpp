// SPDX-License-Identifier: GPL-3.0-or-later
#include "processing/image_to_bitmap.h"

#include <cstring>

namespace lensorva {

namespace {

// Makes `Bitmap` a 24-bit picture of `size`, keeping its storage when it already is
// one; false when it cannot be had (out of memory).
bool PrepareBitmap(QImage& Bitmap, cv::Size size)
{
    if (Bitmap.format() != QImage::Format_BGR888 || Bitmap.width() != size.width || Bitmap.height() != size.height) {
        Bitmap = QImage(size.width, size.height, QImage::Format_BGR888);
        // Out of memory: leave an empty picture rather than write nowhere.
        return !Bitmap.isNull();
    }
    return true;
}

} // namespace

void IplImageToBitmap(QImage* Bitmap, const cv::Mat* Image)
{
    if (!Bitmap || !Image || Image->empty())
        return;
    // Anything but 8-bit BGR would be read with the wrong row length.
    if (Image->type() != CV_8UC3 || Image->dims != 2)
        return;
    if (!PrepareBitmap(*Bitmap, Image->size()))
        return;
    const size_t rowBytes = static_cast<size_t>(Image->cols) * 3;
    for (int row = 0; row < Image->rows; ++row)
        std::memcpy(Bitmap->scanLine(row), Image->ptr<uchar>(row), rowBytes);
}

} // namespace lensorva
