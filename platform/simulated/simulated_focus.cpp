// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/simulated/simulated_focus.h"

#include "platform/simulated/simulated_config.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdlib>

namespace lensorva::simulated {

namespace {

constexpr int kLargestRadius = 255;

} // namespace

int FocusBlurRadius(ControlStore::State focus, int bestFocus)
{
    if (focus.flags & ControlFlagAuto)
        return 0;
    // The difference is taken in long long so that two extreme int32 values cannot overflow. For
    // example, a value of 40 against a best focus of 100 gives a distance of 60.
    const long long distance = std::llabs(static_cast<long long>(focus.value) - bestFocus);
    // A far-off focus such as 10000 against a best focus of 0 gives 255, not 10000, so the box
    // never exceeds 511 pixels a side.
    return static_cast<int>(std::min<long long>(distance, kLargestRadius));
}

std::function<int()> FocusBlur(const Camera& camera, const std::string& key, std::shared_ptr<const ControlStore> store)
{
    // Without a best focus, a name or a CameraControl group there is nothing to blur, and the
    // stream takes an empty function as radius 0.
    if (!camera.bestFocus || !camera.name || !camera.cameraControl)
        return {};
    const auto range = camera.cameraControl->find(kCameraControlKeys[CameraControl_Focus]);
    if (range == camera.cameraControl->end())
        return {};
    const ControlStore::Key focus{key, ControlGroupKind::CameraControl, CameraControl_Focus};
    // The range and the held state are copied in once. Only the store lookup runs on each call, so
    // a new Focus write changes the very next frame.
    return [store = std::move(store), focus, range = range->second,
            held = HeldState(camera, ControlGroupKind::CameraControl, CameraControl_Focus),
            best = *camera.bestFocus] { return FocusBlurRadius(store->get(focus, range, held), best); };
}

void BlurForFocus(cv::Mat& frame, int radius, cv::Mat& scratch)
{
    if (radius <= 0 || frame.empty())
        return;
    // A radius of 3 gives a 7 by 7 box.
    const int side = 2 * radius + 1;
    cv::blur(frame, scratch, cv::Size(side, side));
    // The caller keeps `scratch` between frames, so its buffer is allocated once and reused.
    scratch.copyTo(frame);
}

} // namespace lensorva::simulated
