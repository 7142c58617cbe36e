// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/pictures.h"

#include "platform/frame_decoder.h"
#include "platform/jpeg_encoder.h"
#include "support/image_codec.h"

#include <opencv2/core.hpp>

namespace lensorva::test {

// Builds the simulated cameras' pattern and checks pictures against it. PatternHistogram counts
// Luminance straight from the pattern's rule without building a picture, and ShowsPattern and
// ShowsJpegPattern read the frame number back from a pixel and compare the whole picture, through
// Difference, with the frame it names. Luminance's weights sum to 32768, so white gives
// (255·32768+16384)>>15 = 255, and the added 16384 rounds to the nearest value.
int Luminance(int b, int g, int r)
{
    return (9798 * r + 19235 * g + 3735 * b + 16384) >> 15;
}

cv::Mat Pattern(int width, int height, int frameNumber)
{
    cv::Mat frame(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            frame.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<uchar>(x % 256), static_cast<uchar>(y % 256),
                                                  static_cast<uchar>(frameNumber % 256));
    return frame;
}

std::array<uint32_t, 256> PatternHistogram(int width, int height, int frameNumber)
{
    std::array<uint32_t, 256> histogram{};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ++histogram[static_cast<size_t>(Luminance(x % 256, y % 256, frameNumber % 256))];
    return histogram;
}

bool ShowsPattern(const cv::Mat& image, int width, int height, bool mirrored)
{
    if (image.cols != width || image.rows != height || image.type() != CV_8UC3)
        return false;
    // Red is the same across a frame, so the top-left pixel gives the frame number mod 256 even
    // when the picture is mirrored.
    cv::Mat expected = Pattern(width, height, image.at<cv::Vec3b>(0, 0)[2]);
    if (mirrored)
        cv::flip(expected, expected, 1);
    return Difference(image, expected) == 0;
}

bool ShowsJpegPattern(const cv::Mat& image, int width, int height, bool mirrored)
{
    if (image.cols != width || image.rows != height || image.type() != CV_8UC3)
        return false;
    // The decoded red channel is near the frame number: one of the frames close by.
    const int red = image.at<cv::Vec3b>(0, mirrored ? width - 1 : 0)[2];
    JpegEncoder encoder;
    FrameDecoder decoder;
    // Tries the 17 frame numbers within 8 of the red read, wrapping: red 3 tries 251 to 255 and 0
    // to 11. Each one is encoded and decoded as the camera path does it, and only an exact match
    // counts.
    for (int offset = -8; offset <= 8; ++offset) {
        std::vector<uint8_t> jpeg;
        if (!encoder.Encode(Pattern(width, height, (red + offset + 256) % 256), 90, jpeg))
            return false;
        cv::Mat expected;
        const RawFrame frame{PixelFormat::Mjpg, width, height, 0, jpeg.data(), jpeg.size(), {}};
        if (!decoder.Convert(frame, expected))
            return false;
        if (mirrored)
            cv::flip(expected, expected, 1);
        if (Difference(image, expected) == 0)
            return true;
    }
    return false;
}

FrameMeasurement Measured(const cv::Mat& picture)
{
    FrameMeasurement measurement;
    MeasurementScratch scratch;
    MeasureFrame(picture, measurement, scratch);
    return measurement;
}

double Difference(const cv::Mat& a, const cv::Mat& b)
{
    // NORM_INF is the largest absolute difference over all pixels and channels, so 0 means the
    // pictures are identical.
    return a.size() == b.size() && a.type() == b.type() ? cv::norm(a, b, cv::NORM_INF) : 1e9;
}

std::vector<uint8_t> Jpeg(const cv::Mat& bgr, int quality)
{
    return EncodeJpeg(bgr, quality);
}

} // namespace lensorva::test
