// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/pixel_readout.h"

#include "view/view_image.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace lensorva {

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    int64_t product = static_cast<int64_t>(a) * b;
    int64_t divisor = c;
    if (divisor < 0) {
        product = -product;
        divisor = -divisor;
    }
    // Half the divisor towards the result's sign, then truncation: halves go away from zero.
    const int64_t half = divisor / 2;
    const int64_t result = (product >= 0 ? product + half : product - half) / divisor;
    if (result > std::numeric_limits<int>::max() || result < -std::numeric_limits<int>::max())
        return -1;
    return static_cast<int>(result);
}

bool PointToPixel(QSize control, QSize picture, int X, int Y, int& PixelX, int& PixelY)
{
    if (picture.isEmpty() || control.width() == 0 || control.height() == 0)
        return false;
    PixelX = MulDiv(X, picture.width(), control.width());
    PixelY = MulDiv(Y, picture.height(), control.height());
    return PixelX >= 0 && PixelX < picture.width() && PixelY >= 0 && PixelY < picture.height();
}

QString PixelReadoutText(QPoint pixel, QRgb colour)
{
    return QStringLiteral("[%1,%2] R %3 G %4 B %5")
        .arg(pixel.x())
        .arg(pixel.y())
        .arg(qRed(colour))
        .arg(qGreen(colour))
        .arg(qBlue(colour));
}

QPoint PicturePixelOf(QPoint pixel, QSize frame, QSize picture)
{
    if (frame.isEmpty() || picture.isEmpty() || frame == picture)
        return pixel;
    const auto axis = [](int at, int frameLength, int pictureLength) {
        const int64_t scaled = static_cast<int64_t>(at) * pictureLength / frameLength;
        return static_cast<int>(std::clamp<int64_t>(scaled, 0, pictureLength - 1));
    };
    return {axis(pixel.x(), frame.width(), picture.width()), axis(pixel.y(), frame.height(), picture.height())};
}

bool ImagePointToPixel(const TViewImage* Image, int X, int Y, int& PixelX, int& PixelY)
{
    if (!Image)
        return false;
    // The painted picture has the bitmap's size; making the bitmap just to read it would
    // convert the whole frame on every mouse move after a new one.
    // A picture decoded smaller than its frame still reads out the frame's pixels.
    return PointToPixel(Image->size(), Image->FrameSize(), X, Y, PixelX, PixelY);
}

} // namespace lensorva
