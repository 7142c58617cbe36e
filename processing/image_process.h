// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <opencv2/core/mat.hpp>

#include <array>

namespace lensorva {

// How a frame is turned before its filter: a flip code of cv::flip, or FlipNone.
// The value is the orientation's menu item's tag.
enum Orientation : int {
    FlipNone = -2,
    FlipRotate180 = -1, // around both axes
    FlipUpsideDown = 0, // around the horizontal axis
    FlipMirror = 1,     // around the vertical axis
};

// The six filters of the "Image" menu; the value is the item's tag.
enum FilterKind : int {
    FilterNormalColor = 0,
    FilterGaussianBlur = 1,
    FilterBilateral = 2,
    FilterBinarization = 3,
    FilterEdgeEnhancement = 4,
    FilterDefectDetection = 5,
};

// One orientation of the "Image" menu: its item's object name and caption (a text of
// the main window, translated in its context), and how it turns the frame.
struct OrientationEntry {
    Orientation id;
    const char* itemName;
    const char* caption;
    bool upsideDown; // flipped around the horizontal axis
    bool mirrored;   // flipped around the vertical axis
};

// One filter of the "Image" menu, named as an orientation is. A grey filter runs on the
// frame's grey image, in place (source and target are that image); a colour filter runs
// from the frame into a colour image. No function: the frame is shown as it is.
struct FilterEntry {
    FilterKind id;
    const char* itemName;
    const char* caption;
    bool grey;
    void (*apply)(const cv::Mat& source, cv::Mat& target);
};

// Every orientation and filter, in the menu's order; the menu is made from these.
extern const std::array<OrientationEntry, 4> kOrientations;
extern const std::array<FilterEntry, 6> kFilters;

// The entry of a mode; a value that is none of the table's reads as no orientation or
// no filter.
const OrientationEntry& OrientationOf(Orientation flipMode);
const FilterEntry& FilterOf(FilterKind filterMode);

cv::Size GetImageSize(const cv::Mat& image);

// Neither orientation nor filter: the frame goes to the picture untouched.
bool IsNeutral(Orientation flipMode, FilterKind filterMode);

// Flips the frame in its own buffer; leaves it alone for FlipNone.
void OrientInPlace(cv::Mat& frame, Orientation flipMode);

// The grey-scale filters (binarization, edges, defects): `frame` to grey, then the
// filter in place on `grey`. Any other mode leaves the plain grey image.
void ApplyGreyFilter(FilterKind filterMode, const cv::Mat& frame, cv::Mat& grey);

// Runs one filter from `frame` into `colour` (8-bit, 3 channels), using `grey`
// (8-bit, 1 channel) as the grey-scale work image. No filter copies.
void ApplyFilter(FilterKind filterMode, const cv::Mat& frame, cv::Mat& colour, cv::Mat& grey);

} // namespace lensorva
