// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/frame_stamp.h"
#include "platform/raw_frame.h"
#include "platform/stream_config.h"

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lensorva {

// Why a capture stream ended by itself.
struct StreamEnd {
    bool cameraGone = false; // the device is no longer there (unplugged)
    std::string reason;      // in the system's words: "No such device", "Input/output error", ...
};

// A stream that stopped delivering frames (or whose queue failed) and restarts itself,
// or that runs again after its restarts; for the window's log.
struct StreamNotice {
    enum class Kind {
        Restarting, // `cause` happened; restart number `attempt` of at most `attempts` follows
        RunsAgain,  // frames come again after `attempt` restarts
    };
    Kind kind = Kind::Restarting;
    std::string cause; // "no frame for 2 s", "frames cannot be read: Input/output error"
    int attempt = 0;
    int attempts = 0;

    bool operator==(const StreamNotice&) const = default;
};

class FrameTap;

// An open capture stream, real or simulated. It is configured before `start()`;
// frames are then grabbed on a thread owned by the stream, and the newest one is
// handed over by `takeFrame`, which never blocks; every frame, as captured, also goes
// to the stream's frame tap for whoever subscribed there. Destroying the stream ends
// its thread first and then releases the device.
class ICaptureStream {
public:
    virtual ~ICaptureStream() = default;

    // What to capture; the device may settle on something else (frameRate() and the
    // frames tell), and a configuration after `start()` is ignored.
    virtual void Configure(const StreamConfig& config) = 0;
    // Called from the stream's own thread each time a new frame is ready and once
    // when the stream ends, so a reader can wait instead of polling. Set before
    // `start()`; it must be cheap and must not call back into the stream.
    virtual void SetFrameReadyCallback(std::function<void()> callback) = 0;
    virtual void Start() = 0;

    enum class FrameResult { NoNewFrame, Frame, Ended };
    // Moves the newest frame (8-bit BGR) into `frame` when one arrived since the
    // last call, and when it was captured into `stamp`; the buffer `frame` held goes
    // back to the stream for reuse. `Ended`, from then on, once the stream yielded no
    // frame; `frame` and `stamp` are left alone for `NoNewFrame` and `Ended`. A frame
    // the camera damaged is never handed over (see damagedFrames).
    virtual FrameResult TakeFrame(cv::Mat& frame, FrameStamp& stamp) = 0;
    // The same for a reader that has no use for the capture time.
    FrameResult TakeFrame(cv::Mat& frame)
    {
        FrameStamp unused;
        return TakeFrame(frame, unused);
    }
    // The frame rate the device settled on once started (read back from it); nullopt
    // before that, or when the device does not tell.
    virtual std::optional<double> FrameRate() { return std::nullopt; }
    // Whether the stream can lend its frames as captured (takeRawFrame), for a
    // reader that decodes them itself straight to where they go.
    virtual bool LendsRawFrames() const { return false; }
    // As takeFrame, but hands the newest frame (with its stamp) to `reader` in the
    // stream's own memory, valid during the call only; `NoNewFrame` also when the
    // reader could not use it, which counts the frame as damaged. Only for streams
    // that lend their frames.
    virtual FrameResult TakeRawFrame(IRawFrameReader& reader)
    {
        (void)reader;
        return FrameResult::NoNewFrame;
    }
    // Why the stream ended, once `takeFrame` said `Ended`; nullopt while it runs or
    // when the reason is not known.
    virtual std::optional<StreamEnd> EndReason() { return std::nullopt; }
    // Frames dropped since the stream opened because the camera damaged them (flagged
    // by the driver, empty, shorter than their format needs, a JPEG the decoder finds
    // fault with); any thread.
    virtual uint64_t DamagedFrames() const { return 0; }
    // What the stream met since the last call (restarts), oldest first; any thread.
    virtual std::vector<StreamNotice> TakeNotices() { return {}; }
    // Where every frame goes as captured, for a consumer beside the view (a recorder):
    // subscribe there at any time while the stream lives. nullptr for a stream
    // without one.
    virtual FrameTap* Tap() { return nullptr; }
};

} // namespace lensorva
