// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/capture_thread.h"

namespace lensorva {

namespace {

// A buffer that someone else still refers to (a copy of an earlier frame) must not
// be overwritten by the next grab: let the grab allocate a fresh one instead.
void ReleaseIfShared(cv::Mat& buffer)
{
    if (buffer.u && buffer.u->refcount > 1)
        buffer.release();
}

// A grabbed frame as the tap takes it: the camera's JPEG bytes, else 8-bit BGR rows.
RawFrame TapFrameOf(const cv::Mat& frame, const FrameStamp& stamp, const std::vector<uint8_t>* jpeg)
{
    if (jpeg)
        return {PixelFormat::Mjpg, frame.cols, frame.rows, 0, jpeg->data(), jpeg->size(), stamp};
    const size_t bytesPerLine = frame.step[0];
    const size_t rowBytes = static_cast<size_t>(frame.cols) * frame.elemSize();
    return {PixelFormat::Bgr24,
            frame.cols,
            frame.rows,
            bytesPerLine,
            frame.data,
            bytesPerLine * static_cast<size_t>(frame.rows - 1) + rowBytes,
            stamp};
}

} // namespace

CaptureThread::CaptureThread(IFrameSource& source) : FSource(source) { }

CaptureThread::~CaptureThread()
{
    Stop();
}

void CaptureThread::Start()
{
    if (FThread.Running())
        return;
    if (!FThread.Start([this](std::stop_token stop) { Run(stop); }, [this] { FSource.Interrupt(); })) {
        FNewest.Close();
        FTap.Close();
        Announce();
    }
}

void CaptureThread::Stop()
{
    FThread.Stop();
}

void CaptureThread::Run(std::stop_token stop)
{
    Grabbed grabbed;
    while (!stop.stop_requested()) {
        ReleaseIfShared(grabbed.frame);
        grabbed.stamp = {};
        grabbed.jpeg.reset();
        bool ok = false;
        try {
            ok = FSource.Grab(grabbed.frame, grabbed.stamp) && !grabbed.frame.empty();
            if (ok)
                grabbed.jpeg = FSource.GrabbedJpeg();
        } catch (...) {
            // An error of the device layer ends the stream like a failed query.
            ok = false;
        }
        if (stop.stop_requested())
            return;
        if (ok && FTap.Subscribed() && grabbed.frame.type() == CV_8UC3)
            FTap.Offer(TapFrameOf(grabbed.frame, grabbed.stamp, grabbed.jpeg.get()));
        if (ok) {
            FNewest.Put(grabbed); // gives back the previous buffer for the next grab
        } else {
            FNewest.Close();
            FTap.Close();
        }
        // After the hand-off: the reader may take the frame from inside the callback's wake-up.
        Announce();
        if (!ok)
            return;
    }
}

void CaptureThread::Announce()
{
    if (!FFrameReady)
        return;
    try {
        FFrameReady();
    } catch (...) {
        // A reader's wake-up must not end the capture thread (nor the process).
    }
}

ICaptureStream::FrameResult CaptureThread::Take(cv::Mat& frame, FrameStamp& stamp)
{
    // The caller's buffer goes into the mailbox for reuse, the newest frame comes out.
    Grabbed exchange{std::move(frame), {}, {}};
    const auto taken = FNewest.Take(exchange);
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

ICaptureStream::FrameResult CaptureThread::TakeRaw(IRawFrameReader& reader, bool& unread)
{
    unread = false;
    switch (FNewest.Take(FLent)) {
    case NewestMailbox<Grabbed>::Taken::Value:
        break;
    case NewestMailbox<Grabbed>::Taken::Closed:
        return ICaptureStream::FrameResult::Ended;
    case NewestMailbox<Grabbed>::Taken::Empty:
        return ICaptureStream::FrameResult::NoNewFrame;
    }
    if (FLent.frame.type() != CV_8UC3 && !FLent.jpeg)
        return ICaptureStream::FrameResult::NoNewFrame;
    const RawFrame raw = TapFrameOf(FLent.frame, FLent.stamp, FLent.jpeg.get());
    if (reader.Read(raw))
        return ICaptureStream::FrameResult::Frame;
    unread = true;
    return ICaptureStream::FrameResult::NoNewFrame;
}

bool CaptureThread::WaitForFrame(std::chrono::milliseconds timeout)
{
    return FNewest.WaitFor(timeout);
}

} // namespace lensorva
