#pragma once

#include "platform/capture_stream.h"
#include "platform/capture_thread.h"

#include <memory>
#include <opencv2/videoio.hpp>
#include <string>

namespace lensorva::v4l2 {

// A real camera's capture stream: OpenCV's V4L2 grabber opened on one device node.
class CaptureStream : public ICaptureStream, private IFrameSource {
public:
    // nullptr when the node cannot be opened (gone, busy, not a camera).
    static std::unique_ptr<CaptureStream> open(const std::string& node);
    ~CaptureStream() override;

    void setProperty(int property, double value) override;
    void setFrameReadyCallback(std::function<void()> callback) override;
    void start() override;
    FrameResult takeFrame(cv::Mat& frame) override;

private:
    CaptureStream() = default;
    bool grab(cv::Mat& frame) override;

    cv::VideoCapture capture_;
    bool started_ = false;
    CaptureThread thread_{*this};
};

// Brings a grabbed frame to 8-bit BGR (the grabber converts to BGR already; this
// covers grey and 16-bit sensors). False when the frame cannot be shown.
bool ToBgr8(cv::Mat& frame);

} // namespace lensorva::v4l2
