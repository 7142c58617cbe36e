// SPDX-License-Identifier: GPL-3.0-or-later
#include "processing/image_process.h"

#include <QtGlobal>
#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace lensorva {

namespace {

// The smoothing filters replicate the border pixels, as the classic smoothing call did.
void GaussianBlur(const cv::Mat& frame, cv::Mat& colour)
{
    // With sigma 0, OpenCV derives it from the kernel: 0.3 × ((99 − 1) × 0.5 − 1) + 0.8 = 15.2.
    cv::GaussianBlur(frame, colour, cv::Size(99, 99), 0.0, 0.0, cv::BORDER_REPLICATE);
}

void Bilateral(const cv::Mat& frame, cv::Mat& colour)
{
    // Neighbourhood diameter 9, with colour and space sigmas of 75.
    cv::bilateralFilter(frame, colour, 9, 75.0, 75.0, cv::BORDER_REPLICATE);
}

void Binarize(const cv::Mat& grey, cv::Mat& target)
{
    // Values above 128 become 255 and the rest 0: 128 gives 0, and 129 gives 255.
    cv::threshold(grey, target, 128.0, 255.0, cv::THRESH_BINARY);
}

void Edges(const cv::Mat& grey, cv::Mat& target)
{
    // Hysteresis thresholds 50 and 150 with a 3×3 Sobel aperture, giving an edge map of 0 and 255.
    cv::Canny(grey, target, 50.0, 150.0, 3);
}

void Defects(const cv::Mat& grey, cv::Mat& target)
{
    // Each pixel is compared with the Gaussian-weighted mean of its 11×11 neighbourhood minus 2.
    // Being inverted, pixels at or below that value become 255.
    cv::adaptiveThreshold(grey, target, 255.0, cv::ADAPTIVE_THRESH_GAUSSIAN_C, cv::THRESH_BINARY_INV, 11, 2.0);
}

// An id not in the table gets the first entry (FlipNone or FilterNormalColor), so unknown modes
// behave as neutral.
template <typename Table, typename Id> const typename Table::value_type& EntryOf(const Table& table, Id id)
{
    const auto found = std::find_if(table.begin(), table.end(), [id](const auto& entry) { return entry.id == id; });
    return found == table.end() ? table.front() : *found;
}

} // namespace

// The captions are the main window's texts, translated where its menu is made.
const std::array<OrientationEntry, 4> kOrientations = {{
    {FlipNone, "Normal1", QT_TRANSLATE_NOOP("lensorva::TForm1", "Normal"), false, false},
    {FlipMirror, "Mirror1", QT_TRANSLATE_NOOP("lensorva::TForm1", "Mirror"), false, true},
    {FlipUpsideDown, "Upsidedown1", QT_TRANSLATE_NOOP("lensorva::TForm1", "upsidedown"), true, false},
    {FlipRotate180, "Rotate180", QT_TRANSLATE_NOOP("lensorva::TForm1", "180"), true, true},
}};

// Each entry holds the id, object name, caption, whether the filter works on the grey image, and
// the function. NormalColor has none and is copied unchanged.
const std::array<FilterEntry, 6> kFilters = {{
    {FilterNormalColor, "NormalColor1", QT_TRANSLATE_NOOP("lensorva::TForm1", "NormalColor"), false, nullptr},
    {FilterGaussianBlur, "GaussianBlur1", QT_TRANSLATE_NOOP("lensorva::TForm1", "Gaussian Blur"), false, GaussianBlur},
    {FilterBilateral, "BilateralFilter1", QT_TRANSLATE_NOOP("lensorva::TForm1", "Bilateral Filter"), false, Bilateral},
    {FilterBinarization, "Binarization1", QT_TRANSLATE_NOOP("lensorva::TForm1", "Binarization"), true, Binarize},
    {FilterEdgeEnhancement, "EdgeEnhancements1", QT_TRANSLATE_NOOP("lensorva::TForm1", "Edge Enhancements"), true,
     Edges},
    {FilterDefectDetection, "EdgeEnhancement1", QT_TRANSLATE_NOOP("lensorva::TForm1", "Defect Detection"), true,
     Defects},
}};

const OrientationEntry& OrientationOf(Orientation flipMode)
{
    return EntryOf(kOrientations, flipMode);
}

const FilterEntry& FilterOf(FilterKind filterMode)
{
    return EntryOf(kFilters, filterMode);
}

cv::Size GetImageSize(const cv::Mat& image)
{
    return image.size();
}

bool IsNeutral(Orientation flipMode, FilterKind filterMode)
{
    // Goes through the lookup, so an unknown mode value also counts as neutral.
    return OrientationOf(flipMode).id == FlipNone && !FilterOf(filterMode).apply;
}

void OrientInPlace(cv::Mat& frame, Orientation flipMode)
{
    // The orientation's value is its flip code.
    if (const Orientation code = OrientationOf(flipMode).id; code != FlipNone)
        cv::flip(frame, frame, code);
}

// The grey conversion happens for every mode. Only grey entries with a function then filter grey
// in place.
void ApplyGreyFilter(FilterKind filterMode, const cv::Mat& frame, cv::Mat& grey)
{
    cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
    if (const FilterEntry& filter = FilterOf(filterMode); filter.grey && filter.apply)
        filter.apply(grey, grey);
}

// Grey results are expanded back to three equal channels, so colour is always BGR, while grey
// keeps the single-channel result.
void ApplyFilter(FilterKind filterMode, const cv::Mat& frame, cv::Mat& colour, cv::Mat& grey)
{
    const FilterEntry& filter = FilterOf(filterMode);
    if (!filter.apply) {
        frame.copyTo(colour);
    } else if (filter.grey) {
        ApplyGreyFilter(filterMode, frame, grey);
        cv::cvtColor(grey, colour, cv::COLOR_GRAY2BGR);
    } else {
        filter.apply(frame, colour);
    }
}

} // namespace lensorva
