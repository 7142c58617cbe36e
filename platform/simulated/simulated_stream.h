#pragma once

#include "platform/capture_stream.h"
#include "platform/capture_thread.h"
#include "platform/frame_pacer.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace lensorva::simulated {

// Writes frame number `frameNumber` of a simulated camera: pixel (x, y) is
// B = x mod 256, G = y mod 256, R = frameNumber mod 256.
void FillTestPattern(cv::Mat& frame, cv::Size size, unsigned long long frameNumber);

// Which camera of the file a stream shows: the `occurrence`-th camera (from 0)
// called `name`, so that a stream keeps its camera when others come and go.
struct StreamSource {
    std::string configPath;
    std::string name;
    int occurrence = 0;
    double fps = 30.0;
    cv::Size defaultSize{640, 480};
    // The radius of the box blur over each frame now (0 or none: sharp).
    std::function<int()> blurRadius{};
};

// The capture stream of a simulated camera: test-pattern frames of the requested
// size, paced at the camera's frame rate. Once the camera is no longer in its
// file, the stream ends.
class Stream : public ICaptureStream, private IFrameSource {
public:
    explicit Stream(StreamSource source, std::shared_ptr<FramePacer> pacer = std::make_shared<FramePacer>());
    ~Stream() override;

    void setProperty(int property, double value) override;
    void setFrameReadyCallback(std::function<void()> callback) override;
    void start() override;
    FrameResult takeFrame(cv::Mat& frame) override;
    // Once the camera has left its file: gone, "No such device".
    std::optional<StreamEnd> endReason() override;
    // The pace asked for with CapPropFps (the camera's own otherwise), once started.
    std::optional<double> frameRate() override;

    // Every property request, in order, as the stream received it.
    const std::vector<std::pair<int, double>>& propertyCalls() const { return propertyCalls_; }
    // The size of the frames the stream delivers.
    cv::Size frameSize() const { return size_; }
    // Waits until a new frame is ready or the stream ended; false on timeout.
    bool waitForFrame(std::chrono::milliseconds timeout) { return thread_.waitForFrame(timeout); }

private:
    bool grab(cv::Mat& frame) override;
    void interrupt() override;
    bool cameraStillPresent();

    struct FileStamp {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long long modifiedNs = 0;
        bool operator==(const FileStamp&) const = default;
    };
    FileStamp stampOfConfig() const;

    StreamSource source_;
    std::shared_ptr<FramePacer> pacer_;
    std::vector<std::pair<int, double>> propertyCalls_;
    cv::Size size_;
    bool started_ = false;
    FramePacer::Clock::time_point firstFrameAt_{};
    unsigned long long frameNumber_ = 0;
    FileStamp checkedStamp_;
    bool present_ = true;
    std::atomic<bool> gone_{false}; // present_ as the reader sees it
    cv::Mat blurred_;
    CaptureThread thread_{*this};
};

} // namespace lensorva::simulated
