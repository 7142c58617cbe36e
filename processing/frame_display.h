#pragma once

#include "processing/frame_worker.h"

namespace lensorva {

// Where the frame loop puts what it finished: the view.
class IFrameDisplay {
public:
    virtual ~IFrameDisplay() = default;
    // A finished frame: takes the display picture when one was written (swapping
    // buffers with `taken`) and sizes the view for the frame at the current zoom:
    // `frame`, or `taken.frameSize` when the frame is made only on request (empty).
    virtual void ShowPicture(FrameWorker::Finished& taken, const cv::Mat& frame) = 0;
    // No frame: the shown picture, if any, turns white.
    virtual void ShowNoPicture() = 0;
    // The zoom the picture is shown at; frames for a view zoomed out may be decoded smaller.
    virtual double ViewZoom() const { return 1.0; }
};

} // namespace lensorva
