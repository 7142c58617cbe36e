#include "platform/capture_thread.h"

#include <system_error>

namespace lensorva {

namespace {

// A buffer that someone else still refers to (a copy of an earlier frame) must not
// be overwritten by the next grab: let the grab allocate a fresh one instead.
void releaseIfShared(cv::Mat& buffer)
{
    if (buffer.u && buffer.u->refcount > 1)
        buffer.release();
}

} // namespace

CaptureThread::CaptureThread(IFrameSource& source) : source_(source) {}

CaptureThread::~CaptureThread()
{
    stop();
}

void CaptureThread::start()
{
    if (thread_.joinable())
        return;
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        {
            const std::lock_guard lock(mutex_);
            ended_ = true;
        }
        announce();
    }
}

void CaptureThread::stop()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    source_.interrupt();
    if (thread_.joinable())
        thread_.join();
}

void CaptureThread::run()
{
    cv::Mat grabbed;
    for (;;) {
        {
            const std::lock_guard lock(mutex_);
            if (stopping_)
                return;
        }
        releaseIfShared(grabbed);
        bool ok = false;
        try {
            ok = source_.grab(grabbed) && !grabbed.empty();
        } catch (...) {
            // An error of the device layer ends the stream like a failed query.
            ok = false;
        }
        {
            const std::lock_guard lock(mutex_);
            if (stopping_)
                return;
            if (ok) {
                std::swap(newest_, grabbed);
                fresh_ = true;
            } else {
                ended_ = true;
            }
            changed_.notify_all();
        }
        // Outside the lock: the reader may take the frame from inside the callback's wake-up.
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

ICaptureStream::FrameResult CaptureThread::take(cv::Mat& frame)
{
    const std::lock_guard lock(mutex_);
    if (fresh_) {
        std::swap(frame, newest_);
        fresh_ = false;
        return ICaptureStream::FrameResult::Frame;
    }
    return ended_ ? ICaptureStream::FrameResult::Ended : ICaptureStream::FrameResult::NoNewFrame;
}

bool CaptureThread::waitForFrame(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return fresh_ || ended_; });
}

} // namespace lensorva
