// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/capture_stream.h"
#include "platform/capture_thread.h"
#include "platform/frame_pacer.h"
#include "platform/jpeg_encoder.h"
#include "platform/stream_recovery.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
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
// stalls is restarted by the stall rule, as a real camera's stream is. Asked for MJPG,
// it sends real JPEG pictures of the pattern (TurboJPEG, quality 90, each distinct
// picture encoded once) and lends them as captured, as a webcam's stream does.
class Stream : public ICaptureStream, private IFrameSource {
public:
    explicit Stream(StreamSource source, std::shared_ptr<FramePacer> pacer = std::make_shared<FramePacer>());
    ~Stream() override;

    void Configure(const StreamConfig& config) override;
    void SetFrameReadyCallback(std::function<void()> callback) override;
    void Start() override;
    using ICaptureStream::TakeFrame;
    FrameResult TakeFrame(cv::Mat& frame, FrameStamp& stamp) override;
    // Once the camera has left its file: gone, "No such device"; after the last restart
    // of a stalled camera: why.
    std::optional<StreamEnd> EndReason() override;
    std::vector<StreamNotice> TakeNotices() override { return FRecovery.TakeNotices(); }
    // Every frame as grabbed: its JPEG bytes for MJPG, 8-bit BGR rows otherwise.
    FrameTap* Tap() override { return &FThread.Tap(); }
    // MJPG streams lend their JPEG pictures; `TakeFrame` still gives the picture they hold.
    bool LendsRawFrames() const override { return FJpeg; }
    FrameResult TakeRawFrame(IRawFrameReader& reader) override;
    uint64_t DamagedFrames() const override { return FDamaged.load(); }
    // The frame rate asked for (the camera's own otherwise), once started.
    std::optional<double> FrameRate() override;

    // Every configuration, in order, as the stream received it.
    const std::vector<StreamConfig>& Configurations() const { return FConfigurations; }
    // The size of the frames the stream delivers.
    cv::Size FrameSize() const { return FSize; }
    // Waits until a new frame is ready or the stream ended; false on timeout.
    bool WaitForFrame(std::chrono::milliseconds timeout) { return FThread.WaitForFrame(timeout); }

private:
    bool Grab(cv::Mat& frame, FrameStamp& stamp) override;
    void Interrupt() override;
    std::shared_ptr<const std::vector<uint8_t>> GrabbedJpeg() override { return FGrabbedJpeg; }
    // The JPEG bytes of `frame` (frame number `frameNumber`, blurred by `radius`), from
    // the pictures encoded before when it is one of them.
    void EncodeJpeg(const cv::Mat& frame, unsigned long long frameNumber, int radius);
    bool CameraStillPresent();
    // The camera sends nothing: restarts by the stall rule; false when the stream ends.
    bool WaitOutStall(FramePacer::Clock::duration period);

    struct FileStamp {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long long modifiedNs = 0;
        bool operator==(const FileStamp&) const = default;
    };
    FileStamp StampOfConfig() const;

    StreamSource FSource;
    std::shared_ptr<FramePacer> FPacer;
    std::vector<StreamConfig> FConfigurations;
    cv::Size FSize;
    bool FStarted = false;
    FramePacer::Clock::time_point FFirstFrameAt{};
    unsigned long long FFrameNumber = 0;
    unsigned long long FFramesSinceStart = 0; // since the stream (re)started
    StreamRecovery FRecovery;
    std::mutex FEndMutex;
    std::optional<StreamEnd> FEnd; // why a stalled stream gave up
    FileStamp FCheckedStamp;
    bool FPresent = true;
    std::atomic<bool> FGone{false}; // present_ as the reader sees it
    cv::Mat FBlurred;
    bool FJpeg = false; // the camera sends MJPG
    JpegEncoder FJpegEncoder;
    // The distinct pictures sent so far, by blur radius and frame number mod 256.
    std::map<std::pair<int, int>, std::shared_ptr<const std::vector<uint8_t>>> FJpegPictures;
    std::shared_ptr<const std::vector<uint8_t>> FGrabbedJpeg;
    std::atomic<uint64_t> FDamaged{0};
    CaptureThread FThread{*this};
};

} // namespace lensorva::simulated
