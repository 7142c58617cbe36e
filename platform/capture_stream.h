#pragma once

#include "platform/raw_frame.h"

#include <opencv2/core/mat.hpp>

#include <functional>
#include <optional>
#include <string>

namespace lensorva {

// Capture property ids, as the frame grabber numbers them.
enum CaptureProperty : int {
    CapPropFrameWidth = 3,
    CapPropFrameHeight = 4,
    CapPropFps = 5,
    CapPropFourcc = 6,
};

// Why a capture stream ended by itself.
struct StreamEnd {
    bool cameraGone = false; // the device is no longer there (unplugged)
    std::string reason;      // in the system's words: "No such device", "Input/output error", ...
};

// An open capture stream, real or simulated. Properties are set before `start()`;
// frames are then grabbed on a thread owned by the stream, and the newest one is
// handed over by `takeFrame`, which never blocks. Destroying the stream ends its
// thread first and then releases the device.
class ICaptureStream {
public:
    virtual ~ICaptureStream() = default;

    // Requests a property; the device may settle on something else, and a
    // property set after `start()` is ignored.
    virtual void setProperty(int property, double value) = 0;
    // Called from the stream's own thread each time a new frame is ready and once
    // when the stream ends, so a reader can wait instead of polling. Set before
    // `start()`; it must be cheap and must not call back into the stream.
    virtual void setFrameReadyCallback(std::function<void()> callback) = 0;
    virtual void start() = 0;

    enum class FrameResult { NoNewFrame, Frame, Ended };
    // Moves the newest frame (8-bit BGR) into `frame` when one arrived since the
    // last call; the buffer `frame` held goes back to the stream for reuse.
    // `Ended`, from then on, once the stream yielded no frame; `frame` is left alone
    // for `NoNewFrame` and `Ended`.
    virtual FrameResult takeFrame(cv::Mat& frame) = 0;
    // The frame rate the device settled on once started (read back from it); nullopt
    // before that, or when the device does not tell.
    virtual std::optional<double> frameRate() { return std::nullopt; }
    // Whether the stream can lend its frames as captured (takeRawFrame), for a
    // reader that decodes them itself straight to where they go.
    virtual bool lendsRawFrames() const { return false; }
    // As takeFrame, but hands the newest frame to `reader` in the stream's own
    // memory, valid during the call only; `NoNewFrame` also when the reader could
    // not use it. Only for streams that lend their frames.
    virtual FrameResult takeRawFrame(IRawFrameReader& reader)
    {
        (void)reader;
        return FrameResult::NoNewFrame;
    }
    // Why the stream ended, once `takeFrame` said `Ended`; nullopt while it runs or
    // when the reason is not known.
    virtual std::optional<StreamEnd> endReason() { return std::nullopt; }
};

} // namespace lensorva
