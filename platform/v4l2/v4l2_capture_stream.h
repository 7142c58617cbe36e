#pragma once

#include "platform/capture_stream.h"
#include "platform/frame_tap.h"
#include "platform/newest_mailbox.h"
#include "platform/owned_thread.h"
#include "platform/stream_recovery.h"
#include "platform/unique_fd.h"
#include "platform/v4l2/frame_converter.h"
#include "platform/v4l2/v4l2_device.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace lensorva::v4l2 {

class IIo;

// A real camera's capture stream, streamed by us: S_FMT with the requested code
// and size, driver buffers mapped, and a capture thread that waits in poll on the
// camera and on a wake-up eventfd (so stopping never waits for the camera). The
// thread keeps only the newest whole buffer (flagged, empty and short ones go back
// to the driver unseen, counted as damaged); `takeFrame` converts that one to BGR,
// so frames that are never shown are never decoded. The same thread watches for a
// stall: no frame within the stall rule's limit, or the queue in its error state,
// restarts the stream (STREAMOFF, requeue, STREAMON; the device opened anew when
// that fails) after a pause, and after the rule's last restart the stream ends.
class CaptureStream : public ICaptureStream {
public:
    using Log = std::function<void(const std::string&)>;

    // nullptr (errno set) when the node cannot be opened. `log` receives a line when
    // the driver settles on another format than the one asked for; it is called from
    // the capture thread. Why the stream ended is told by endReason().
    static std::unique_ptr<CaptureStream> open(std::shared_ptr<IIo> io, const std::string& node, Log log,
                                               StallRule stall = {});
    ~CaptureStream() override;

    void configure(const StreamConfig& config) override;
    void setFrameReadyCallback(std::function<void()> callback) override;
    void start() override;
    using ICaptureStream::takeFrame;
    FrameResult takeFrame(cv::Mat& frame, FrameStamp& stamp) override;
    bool lendsRawFrames() const override { return true; }
    FrameResult takeRawFrame(IRawFrameReader& reader) override;
    std::optional<StreamEnd> endReason() override;
    std::optional<double> frameRate() override;
    uint64_t damagedFrames() const override { return damaged_.load(); }
    std::vector<StreamNotice> takeNotices() override { return recovery_.TakeNotices(); }
    // Every whole buffer as the driver filled it (the JPEG bytes of an MJPG frame).
    FrameTap* tap() override { return &tap_; }

    // Waits until a finished buffer waits or the stream ended; false on timeout.
    bool waitForFrame(std::chrono::milliseconds timeout);
    // The format the driver settled on; nullopt before the stream is set up.
    std::optional<Device::PixelFormat> streamFormat();

    // The buffers the stream asks the driver for.
    static constexpr uint32_t kBufferCount = 4;

private:
    // What stopped the frames: the camera is gone (the stream ends), or a cause to restart for.
    struct Fault {
        bool gone = false;
        std::string cause;
    };
    // What a look at the finished buffers found.
    struct Received {
        bool frame = false; // a whole frame came
        std::optional<Fault> fault;
    };

    CaptureStream(std::shared_ptr<IIo> io, std::unique_ptr<Device> device, platform::UniqueFd wakeFd, Log log,
                  StallRule stall);
    // Lends the newest finished buffer to `use` and gives it back to the driver.
    template <class Use>
    FrameResult takeWith(Use&& use);
    void run(std::stop_token stop);
    // Formats, buffers, STREAMON; the failure otherwise. `report`: log what the driver changed.
    std::optional<StreamEnd> setUp(bool report);
    // Streams until stopped, ended or a fault.
    std::optional<Fault> runStream(const std::stop_token& stop);
    // Restarts after `fault` until frames may come again; false when the stream ends.
    bool recover(const std::stop_token& stop, Fault fault);
    // STREAMOFF, keeping in mind which buffers go back to the driver afterwards;
    // false (errno set) when the driver refuses.
    bool streamOff();
    // The buffers back to the driver and STREAMON; else the device opened and set up
    // anew. nullopt when streaming again.
    std::optional<Fault> restart();
    std::optional<Fault> reopen();
    // Waits `length` unless asked to stop; false when asked.
    bool pause(std::chrono::milliseconds length, const std::stop_token& stop);
    Received receive();
    // A finished buffer as a frame (capture thread: the format is its own to read).
    RawFrame rawFrameOf(const Device::DoneBuffer& done) const;
    std::optional<Fault> requeueReturned();
    // QBUF, remembering that the driver has the buffer.
    bool requeue(uint32_t index);
    // The fault after a failed call (errno): the camera is gone, or `what` failed.
    static Fault faultOf(const std::string& what);
    // Ends the stream for `why`, kept for endReason().
    void finish(StreamEnd why);
    // Ends the stream after a failed call: the camera is gone, or `what` failed (errno).
    void fail(const std::string& what);
    void wake();
    // The buffer at `index` goes back to the driver through the capture thread.
    void giveBack(uint32_t index);
    // Tells the reader that a frame waits or that the stream ended (capture thread).
    void announce();
    void tearDown();

    struct Mapping {
        void* address = nullptr;
        size_t length = 0;
    };

    std::shared_ptr<IIo> io_; // outlives the device, which closes through it
    std::unique_ptr<Device> device_; // null after a failed reopen
    std::string path_;
    platform::UniqueFd wakeFd_; // wakes the capture thread from its poll
    Log log_;
    uint32_t fourcc_ = 0;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    double framesPerSecond_ = 0; // 0: the device's own rate
    bool started_ = false;
    std::function<void()> frameReady_; // set before start(), then only read
    FrameConverter converter_;
    cv::Mat converted_;
    // Written before the first frame (and at a reopen, while no frame waits), read by takeFrame.
    std::vector<Mapping> mappings_;
    std::vector<bool> inDriver_;    // capture thread: which buffers the driver has
    std::vector<uint32_t> toRequeue_; // capture thread: what a restart gives back to the driver
    StreamRecovery recovery_;
    std::atomic<uint64_t> damaged_{0};
    // Held while a buffer is read, so that a reopen never unmaps memory being read.
    std::mutex readerMutex_;

    // The newest frame, out of the driver's queue; closed when the stream ends.
    NewestMailbox<Device::DoneBuffer> kept_;
    FrameTap tap_; // every whole frame, for its subscribers; closed with kept_
    std::mutex mutex_;
    std::optional<Device::PixelFormat> format_;
    std::vector<uint32_t> returned_; // taken frames the capture thread queues again
    std::optional<StreamEnd> end_;
    std::optional<double> frameRate_; // read back after the format was set
    OwnedThread thread_; // stopped by the destructor before the device goes
};

} // namespace lensorva::v4l2
