#pragma once

#include <opencv2/core/mat.hpp>

namespace lensorva {

// Orientation: no flip, or a flip code of cv::flip.
constexpr int FlipNone = -2;

// The six filters of the "Image" menu; the value is the item's tag.
enum FilterKind : int {
    FilterNormalColor = 0,
    FilterGaussianBlur = 1,
    FilterBilateral = 2,
    FilterBinarization = 3,
    FilterEdgeEnhancement = 4,
    FilterDefectDetection = 5,
};

cv::Size GetImageSize(const cv::Mat& image);

// Neither orientation nor filter: the frame goes to the picture untouched.
bool IsNeutral(int flipMode, int filterMode);

// Flips the frame in its own buffer for the codes -1, 0 and 1; leaves it alone otherwise.
void OrientInPlace(cv::Mat& frame, int flipMode);

// The grey-scale filters (binarization, edges, defects): `frame` to grey, then the
// filter in place on `grey`. Any other mode leaves the plain grey image.
void ApplyGreyFilter(int filterMode, const cv::Mat& frame, cv::Mat& grey);

// Runs one filter from `frame` into `colour` (8-bit, 3 channels), using `grey`
// (8-bit, 1 channel) as the grey-scale work image. An unknown mode copies.
void ApplyFilter(int filterMode, const cv::Mat& frame, cv::Mat& colour, cv::Mat& grey);

} // namespace lensorva
