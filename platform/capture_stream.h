#pragma once

#include <opencv2/core/mat.hpp>

namespace lensorva {

// Capture property ids, as the frame grabber numbers them.
enum CaptureProperty : int {
    CapPropFrameWidth = 3,
    CapPropFrameHeight = 4,
    CapPropFourcc = 6,
};

// An open capture stream. Properties are set before `start()`; frames are then
// grabbed off the GUI thread and the newest one is handed over by `takeFrame`.
class ICaptureStream {
public:
    virtual ~ICaptureStream() = default;

    virtual void setProperty(int property, double value) = 0;
    virtual void start() = 0;

    enum class FrameResult { NoNewFrame, Frame, Ended };
    // Moves the newest frame (8-bit BGR) into `frame` when one arrived since the
    // last call; `Ended` once the stream yielded no frame.
    virtual FrameResult takeFrame(cv::Mat& frame) = 0;
};

} // namespace lensorva
