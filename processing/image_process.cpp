#include "processing/image_process.h"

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

} // namespace lensorva
