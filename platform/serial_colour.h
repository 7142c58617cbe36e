// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <opencv2/core/mat.hpp>

namespace lensorva {

// A colour conversion of a frame whose rows convert independently (packed pixels:
// BGR, YUYV, grey, ...), made on the calling thread. OpenCV would spread a whole
// frame's conversion over its worker threads; for a conversion of a millisecond or
// two, waking those threads and their spinning afterwards cost more processor time
// than the split saves, at every frame of a view that runs for hours. So the frame
// is converted in bands small enough that OpenCV converts each one where it is.
// `target` keeps its memory when it already has the frame's size and `code`'s type.
void ConvertRowsHere(const cv::Mat& source, cv::Mat& target, int code);

} // namespace lensorva
