// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/capture_stream.h"
#include "platform/frame_tap.h"
#include "platform/newest_mailbox.h"
#include "platform/owned_thread.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace lensorva {

// Where a capture thread gets its frames from.
class IFrameSource {
public:
    virtual ~IFrameSource() = default;
    // Blocks until the next frame and writes it into `frame` (reusing its buffer
    // when it fits) and when it was captured into `stamp`; false when the stream has ended.
    virtual bool Grab(cv::Mat& frame, FrameStamp& stamp) = 0;
    // Called from another thread when the capture thread is asked to end: a
    // source that waits on its own clock cuts that wait short.
    virtual void Interrupt() { }
    // The JPEG bytes of the frame the last grab wrote, for a source whose camera
    // sends JPEG pictures (the grab wrote the picture they hold); null otherwise.
    virtual std::shared_ptr<const std::vector<uint8_t>> GrabbedJpeg() { return nullptr; }
};

// Queries a frame source on a thread of its own and keeps the newest frame for
// the GUI thread, which takes it without waiting. Frames rotate between three
// buffers (being grabbed, newest, taken), so a steady stream allocates nothing.
// Every frame grabbed also goes to the frame tap (its JPEG bytes, else 8-bit BGR
// rows), copied only for the consumers subscribed there.
class CaptureThread {
public:
    explicit CaptureThread(IFrameSource& source);
    ~CaptureThread();
    CaptureThread(const CaptureThread&) = delete;
    CaptureThread& operator=(const CaptureThread&) = delete;

    // Called on the capture thread after each new frame and once at the end; set before `start()`.
    void SetFrameReadyCallback(std::function<void()> callback) { FFrameReady = std::move(callback); }
    // Starts grabbing; a thread that cannot be created counts as an ended stream.
    void Start();
    // Asks the thread to end, cuts a waiting source short and joins the thread.
    void Stop();

    ICaptureStream::FrameResult Take(cv::Mat& frame, FrameStamp& stamp);
    ICaptureStream::FrameResult Take(cv::Mat& frame)
    {
        FrameStamp unused;
        return Take(frame, unused);
    }

    // Lends the newest frame as captured (its JPEG bytes, else its BGR rows) to
    // `reader`; `NoNewFrame` also when the reader could not use it (`unread` set then).
    ICaptureStream::FrameResult TakeRaw(IRawFrameReader& reader, bool& unread);

    // Waits until a new frame is ready or the stream has ended; false on timeout.
    bool WaitForFrame(std::chrono::milliseconds timeout);

    FrameTap& Tap() { return FTap; }

private:
    void Run(std::stop_token stop);

    void Announce();

    IFrameSource& FSource;
    std::function<void()> FFrameReady;
    struct Grabbed {
        cv::Mat frame;
        FrameStamp stamp;
        std::shared_ptr<const std::vector<uint8_t>> jpeg;
    };
    Grabbed FLent;                  // the reader's: what takeRaw lends
    NewestMailbox<Grabbed> FNewest; // closed when the stream ends
    FrameTap FTap;                  // closed with it
    OwnedThread FThread;            // last: stopped before the rest goes
};

} // namespace lensorva
