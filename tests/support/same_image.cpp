// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/same_image.h"

#include <opencv2/core.hpp>

namespace lensorva::test {

bool SameImage(const cv::Mat& a, const cv::Mat& b)
{
    // cv::norm needs arrays of matching size and type, so those are checked first; a NORM_INF of
    // zero means the largest absolute element difference is nothing.
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

} // namespace lensorva::test
