#pragma once

#include "platform/capture_stream.h"
#include "platform/capture_thread.h"
#include "platform/frame_pacer.h"
#include "platform/stream_recovery.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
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
    // Frames after which the camera sends nothing until the stream restarts; none: never.
    std::optional<int> stallAfter{};
    // When the stream counts as stalled and how it restarts.
    StallRule stall{};
};

// The capture stream of a simulated camera: test-pattern frames of the requested
// size, paced at the camera's frame rate, each stamped with its pacing time and
// number. Once the camera is no longer in its file, the stream ends. A camera that
// stalls is restarted by the stall rule, as a real camera's stream is.
class Stream : public ICaptureStream, private IFrameSource {
public:
    explicit Stream(StreamSource source, std::shared_ptr<FramePacer> pacer = std::make_shared<FramePacer>());
    ~Stream() override;

    void configure(const StreamConfig& config) override;
    void setFrameReadyCallback(std::function<void()> callback) override;
    void start() override;
    using ICaptureStream::takeFrame;
    FrameResult takeFrame(cv::Mat& frame, FrameStamp& stamp) override;
    // Once the camera has left its file: gone, "No such device"; after the last restart
    // of a stalled camera: why.
    std::optional<StreamEnd> endReason() override;
    std::vector<StreamNotice> takeNotices() override { return recovery_.TakeNotices(); }
    // Every frame as grabbed: 8-bit BGR rows.
    FrameTap* tap() override { return &thread_.tap(); }
    // The frame rate asked for (the camera's own otherwise), once started.
    std::optional<double> frameRate() override;

    // Every configuration, in order, as the stream received it.
    const std::vector<StreamConfig>& configurations() const { return configurations_; }
    // The size of the frames the stream delivers.
    cv::Size frameSize() const { return size_; }
    // Waits until a new frame is ready or the stream ended; false on timeout.
    bool waitForFrame(std::chrono::milliseconds timeout) { return thread_.waitForFrame(timeout); }

private:
    bool grab(cv::Mat& frame, FrameStamp& stamp) override;
    void interrupt() override;
    bool cameraStillPresent();
    // The camera sends nothing: restarts by the stall rule; false when the stream ends.
    bool waitOutStall(FramePacer::Clock::duration period);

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
    std::vector<StreamConfig> configurations_;
    cv::Size size_;
    bool started_ = false;
    FramePacer::Clock::time_point firstFrameAt_{};
    unsigned long long frameNumber_ = 0;
    unsigned long long framesSinceStart_ = 0; // since the stream (re)started
    StreamRecovery recovery_;
    std::mutex endMutex_;
    std::optional<StreamEnd> end_; // why a stalled stream gave up
    FileStamp checkedStamp_;
    bool present_ = true;
    std::atomic<bool> gone_{false}; // present_ as the reader sees it
    cv::Mat blurred_;
    CaptureThread thread_{*this};
};

} // namespace lensorva::simulated
