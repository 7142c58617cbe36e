#include "platform/capture_thread.h"

namespace lensorva {

namespace {

// A buffer that someone else still refers to (a copy of an earlier frame) must not
// be overwritten by the next grab: let the grab allocate a fresh one instead.
void releaseIfShared(cv::Mat& buffer)
{
    if (buffer.u && buffer.u->refcount > 1)
        buffer.release();
}

// A grabbed frame as the tap takes it: 8-bit BGR rows.
RawFrame tapFrameOf(const cv::Mat& frame, const FrameStamp& stamp)
{
    const size_t bytesPerLine = frame.step[0];
    const size_t rowBytes = static_cast<size_t>(frame.cols) * frame.elemSize();
    return {PixelFormat::Bgr24, frame.cols, frame.rows, bytesPerLine, frame.data,
            bytesPerLine * static_cast<size_t>(frame.rows - 1) + rowBytes, stamp};
}

} // namespace

CaptureThread::CaptureThread(IFrameSource& source) : source_(source) {}

CaptureThread::~CaptureThread()
{
    stop();
}

void CaptureThread::start()
{
    if (thread_.running())
        return;
    if (!thread_.start([this](std::stop_token stop) { run(stop); }, [this] { source_.interrupt(); })) {
        newest_.close();
        tap_.close();
        announce();
    }
}

void CaptureThread::stop()
{
    thread_.stop();
}

void CaptureThread::run(std::stop_token stop)
{
    Grabbed grabbed;
    while (!stop.stop_requested()) {
        releaseIfShared(grabbed.frame);
        grabbed.stamp = {};
        bool ok = false;
        try {
            ok = source_.grab(grabbed.frame, grabbed.stamp) && !grabbed.frame.empty();
        } catch (...) {
            // An error of the device layer ends the stream like a failed query.
            ok = false;
        }
        if (stop.stop_requested())
            return;
        if (ok && tap_.subscribed() && grabbed.frame.type() == CV_8UC3)
            tap_.offer(tapFrameOf(grabbed.frame, grabbed.stamp));
        if (ok) {
            newest_.put(grabbed); // gives back the previous buffer for the next grab
        } else {
            newest_.close();
            tap_.close();
        }
        // After the hand-off: the reader may take the frame from inside the callback's wake-up.
        announce();
        if (!ok)
            return;
    }
}

void CaptureThread::announce()
{
    if (!frameReady_)
        return;
    try {
        frameReady_();
    } catch (...) {
        // A reader's wake-up must not end the capture thread (nor the process).
    }
}

ICaptureStream::FrameResult CaptureThread::take(cv::Mat& frame, FrameStamp& stamp)
{
    // The caller's buffer goes into the mailbox for reuse, the newest frame comes out.
    Grabbed exchange{std::move(frame), {}};
    const auto taken = newest_.take(exchange);
    frame = std::move(exchange.frame);
    switch (taken) {
    case NewestMailbox<Grabbed>::Taken::Value:
        stamp = exchange.stamp;
        return ICaptureStream::FrameResult::Frame;
    case NewestMailbox<Grabbed>::Taken::Closed:
        return ICaptureStream::FrameResult::Ended;
    case NewestMailbox<Grabbed>::Taken::Empty:
        break;
    }
    return ICaptureStream::FrameResult::NoNewFrame;
}

bool CaptureThread::waitForFrame(std::chrono::milliseconds timeout)
{
    return newest_.waitFor(timeout);
}

} // namespace lensorva
