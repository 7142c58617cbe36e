// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <opencv2/core/mat.hpp>

namespace lensorva::test {

// Same size, same type and not one element different.
bool SameImage(const cv::Mat& a, const cv::Mat& b);

} // namespace lensorva::test
