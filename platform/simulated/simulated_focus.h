// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/simulated/simulated_controls.h"

#include <opencv2/core/mat.hpp>

#include <functional>
#include <memory>

namespace lensorva::simulated {

struct Camera;

// The blur of a camera whose focus matters: the box radius in pixels is the distance
// of the Focus value from the best focus, in the control's units (at most 255); with
// Focus on auto the camera finds the best focus itself (0).
int FocusBlurRadius(ControlStore::State focus, int bestFocus);

// The blur radius of the camera of `key` (see cameraKey) as its Focus control holds it now, read
// from `store` on every call; empty when the camera has no best focus or no Focus control.
std::function<int()> FocusBlur(const Camera& camera, const std::string& key, std::shared_ptr<const ControlStore> store);

// Box-blurs `frame` with a (2 radius + 1) square; nothing for a radius of 0 or less.
void BlurForFocus(cv::Mat& frame, int radius, cv::Mat& scratch);

} // namespace lensorva::simulated
