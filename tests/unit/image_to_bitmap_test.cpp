// SPDX-License-Identifier: GPL-3.0-or-later
#include "processing/image_to_bitmap.h"

#include <gtest/gtest.h>

#include <vector>

namespace lensorva {
namespace {

// A frame whose every byte tells where it is, so a shear or swap shows.
cv::Mat NumberedFrame(int width, int height)
{
    cv::Mat frame(height, width, CV_8UC3);
    // Each channel is converted to uchar, so large values wrap modulo 256; at x = 2, y = 1 the
    // pixel is (15, 5, 3).
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            frame.at<cv::Vec3b>(y, x) = cv::Vec3b(x * 7 + y, x + y * 3, x ^ y);
    return frame;
}

void ExpectSamePixels(const QImage& picture, const cv::Mat& frame)
{
    // Requires packed BGR and compares only cols * 3 bytes per row, so row padding on either side
    // is ignored.
    ASSERT_EQ(picture.format(), QImage::Format_BGR888);
    ASSERT_EQ(picture.width(), frame.cols);
    ASSERT_EQ(picture.height(), frame.rows);
    for (int y = 0; y < frame.rows; ++y)
        ASSERT_EQ(std::memcmp(picture.constScanLine(y), frame.ptr(y), static_cast<size_t>(frame.cols) * 3), 0)
            << "row " << y;
}

TEST(IplImageToBitmap, NullOrEmptyArgumentsChangeNothing)
{
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QImage before = picture.copy();
    const cv::Mat frame = NumberedFrame(8, 8);
    const cv::Mat empty;
    // A null source, an empty source and a null target all return without touching picture.
    IplImageToBitmap(&picture, nullptr);
    IplImageToBitmap(&picture, &empty);
    IplImageToBitmap(nullptr, &frame);
    EXPECT_EQ(picture, before);
}

TEST(IplImageToBitmap, AFreshPictureTakesFormatSizeAndPixels)
{
    const cv::Mat frame = NumberedFrame(33, 17);
    // A null image, a wrong size and format, and the right size in the wrong format must all come
    // out as a 33 x 17 BGR888 copy.
    for (QImage picture : {QImage(), QImage(5, 5, QImage::Format_ARGB32), QImage(33, 17, QImage::Format_RGB888)}) {
        IplImageToBitmap(&picture, &frame);
        ExpectSamePixels(picture, frame);
    }
}

TEST(IplImageToBitmap, PaddedRowsAreCopiedFromTheirOwnOffsets)
{
    // 1366 pixels make rows of 4098 bytes; pad them to 4100 like a 4-byte aligned image.
    constexpr int width = 1366, height = 6;
    // 1366 * 3 = 4098 bytes of pixels, then two bytes of padding per row.
    constexpr size_t stride = 4100;
    // 0xEE fills the padding, so reading it as pixels would show up as wrong values.
    std::vector<uchar> buffer(stride * height, 0xEE);
    cv::Mat padded(height, width, CV_8UC3, buffer.data(), stride);
    // Size and type match, so copyTo writes into buffer instead of reallocating, and the padding
    // stays.
    NumberedFrame(width, height).copyTo(padded);
    ASSERT_FALSE(padded.isContinuous());
    QImage picture;
    IplImageToBitmap(&picture, &padded);
    ExpectSamePixels(picture, padded);
    // pixelColor takes x then y: the first pixel of row 5, with its channels reversed from BGR
    // into QColor's red, green, blue.
    EXPECT_EQ(picture.pixelColor(0, 5),
              QColor(padded.at<cv::Vec3b>(5, 0)[2], padded.at<cv::Vec3b>(5, 0)[1], padded.at<cv::Vec3b>(5, 0)[0]))
        << "first row of the picture is the first row of the image, blue first in memory";
}

TEST(IplImageToBitmap, SameSizeReusesTheStorage)
{
    QImage picture;
    const cv::Mat first = NumberedFrame(64, 48);
    IplImageToBitmap(&picture, &first);
    const uchar* storage = picture.constBits();
    // Same size and type with different pixels; the storage address must stay the same.
    const cv::Mat second = 255 - first;
    IplImageToBitmap(&picture, &second);
    EXPECT_EQ(picture.constBits(), storage);
    ExpectSamePixels(picture, second);
}

TEST(IplImageToBitmap, OtherLayoutsAreRejectedWithoutReading)
{
    QImage picture(2, 2, QImage::Format_BGR888);
    picture.fill(Qt::blue);
    const QImage before = picture.copy();
    // One channel, four channels, 16-bit and float data: each is refused and the picture stays as
    // it was.
    const cv::Mat others[] = {cv::Mat(4, 4, CV_8UC1, cv::Scalar(1)), cv::Mat(4, 4, CV_8UC4, cv::Scalar::all(1)),
                              cv::Mat(4, 4, CV_16UC3, cv::Scalar::all(1)), cv::Mat(4, 4, CV_32FC3, cv::Scalar::all(1))};
    for (const cv::Mat& other : others) {
        IplImageToBitmap(&picture, &other);
        EXPECT_EQ(picture, before) << "type " << other.type();
    }
}

} // namespace
} // namespace lensorva
