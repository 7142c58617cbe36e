#include "platform/v4l2/v4l2_capture_stream.h"

#include <opencv2/imgproc.hpp>

namespace lensorva::v4l2 {

std::unique_ptr<CaptureStream> CaptureStream::open(const std::string& node)
{
    std::unique_ptr<CaptureStream> stream(new CaptureStream);
    try {
        // The node itself, not OpenCV's camera numbering: the program's camera
        // list decides which device a position means.
        if (!stream->capture_.open(node, cv::CAP_V4L2) || !stream->capture_.isOpened())
            return nullptr;
    } catch (const cv::Exception&) {
        return nullptr;
    }
    return stream;
}

CaptureStream::~CaptureStream()
{
    thread_.stop();
    try {
        capture_.release();
    } catch (const cv::Exception&) {
        // Nothing more can be done for a device that fails while closing.
    }
}

void CaptureStream::setProperty(int property, double value)
{
    // The grabber is not shared with the capture thread: only before start.
    if (started_)
        return;
    try {
        capture_.set(property, value);
    } catch (const cv::Exception&) {
        // A refused property leaves the camera's own choice, as a false result would.
    }
}

void CaptureStream::setFrameReadyCallback(std::function<void()> callback)
{
    thread_.setFrameReadyCallback(std::move(callback));
}

void CaptureStream::start()
{
    if (started_)
        return;
    started_ = true;
    thread_.start();
}

ICaptureStream::FrameResult CaptureStream::takeFrame(cv::Mat& frame)
{
    return thread_.take(frame);
}

bool CaptureStream::grab(cv::Mat& frame)
{
    return capture_.read(frame) && ToBgr8(frame);
}

bool ToBgr8(cv::Mat& frame)
{
    if (frame.empty())
        return false;
    if (frame.depth() == CV_16U)
        frame.convertTo(frame, CV_8U, 1.0 / 256);
    else if (frame.depth() != CV_8U)
        return false;
    switch (frame.channels()) {
    case 3:
        return true;
    case 1:
        cv::cvtColor(frame, frame, cv::COLOR_GRAY2BGR);
        return true;
    case 4:
        cv::cvtColor(frame, frame, cv::COLOR_BGRA2BGR);
        return true;
    default:
        return false;
    }
}

} // namespace lensorva::v4l2
