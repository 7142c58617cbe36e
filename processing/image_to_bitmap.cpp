#include "processing/image_to_bitmap.h"

#include <cstring>

namespace lensorva {

void IplImageToBitmap(QImage* Bitmap, const cv::Mat* Image)
{
    if (!Bitmap || !Image || Image->empty())
        return;
    // Anything but 8-bit BGR would be read with the wrong row length.
    if (Image->type() != CV_8UC3 || Image->dims != 2)
        return;
    const int width = Image->cols;
    const int height = Image->rows;
    if (Bitmap->format() != QImage::Format_BGR888 || Bitmap->width() != width || Bitmap->height() != height) {
        *Bitmap = QImage(width, height, QImage::Format_BGR888);
        if (Bitmap->isNull())
            return; // out of memory: leave an empty picture rather than write nowhere
    }
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    for (int row = 0; row < height; ++row)
        std::memcpy(Bitmap->scanLine(row), Image->ptr<uchar>(row), rowBytes);
}

} // namespace lensorva
