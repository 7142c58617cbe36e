#include "processing/image_process.h"

#include "processing/image_to_bitmap.h"

#include <opencv2/imgproc.hpp>

namespace lensorva {

cv::Size GetImageSize(const cv::Mat& image)
{
    return image.size();
}

bool IsNeutral(int flipMode, int filterMode)
{
    return flipMode == FlipNone && filterMode == FilterNormalColor;
}

void OrientInPlace(cv::Mat& frame, int flipMode)
{
    if (flipMode == -1 || flipMode == 0 || flipMode == 1)
        cv::flip(frame, frame, flipMode);
}

void ApplyGreyFilter(int filterMode, const cv::Mat& frame, cv::Mat& grey)
{
    cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
    switch (filterMode) {
    case FilterBinarization:
        cv::threshold(grey, grey, 128.0, 255.0, cv::THRESH_BINARY);
        break;
    case FilterEdgeEnhancement:
        cv::Canny(grey, grey, 50.0, 150.0, 3);
        break;
    case FilterDefectDetection:
        cv::adaptiveThreshold(grey, grey, 255.0, cv::ADAPTIVE_THRESH_GAUSSIAN_C, cv::THRESH_BINARY_INV, 11, 2.0);
        break;
    default:
        break;
    }
}

void ApplyFilter(int filterMode, const cv::Mat& frame, cv::Mat& colour, cv::Mat& grey)
{
    // The smoothing filters replicate the border pixels, as the classic smoothing call did.
    switch (filterMode) {
    case FilterGaussianBlur:
        cv::GaussianBlur(frame, colour, cv::Size(99, 99), 0.0, 0.0, cv::BORDER_REPLICATE);
        break;
    case FilterBilateral:
        cv::bilateralFilter(frame, colour, 9, 75.0, 75.0, cv::BORDER_REPLICATE);
        break;
    case FilterBinarization:
    case FilterEdgeEnhancement:
    case FilterDefectDetection:
        ApplyGreyFilter(filterMode, frame, grey);
        cv::cvtColor(grey, colour, cv::COLOR_GRAY2BGR);
        break;
    case FilterNormalColor:
    default:
        frame.copyTo(colour);
        break;
    }
}

void RenderFrame(cv::Mat& frame, int flipMode, int filterMode, QImage& picture)
{
    if (IsNeutral(flipMode, filterMode)) {
        IplImageToBitmap(&picture, &frame);
        return;
    }
    OrientInPlace(frame, flipMode);
    const cv::Size size = GetImageSize(frame);
    if (!PrepareBitmap(picture, size))
        return;
    // The colour result is written straight into the picture's rows, which saves
    // a whole-frame copy per tick. The grey work image lives for this frame only;
    // leaving early (an OpenCV error) releases it too.
    cv::Mat colour = BitmapPixels(picture);
    cv::Mat grey(size, CV_8UC1);
    ApplyFilter(filterMode, frame, colour, grey);
    if (colour.data != picture.constBits())
        IplImageToBitmap(&picture, &colour); // OpenCV chose its own buffer after all
}

} // namespace lensorva
