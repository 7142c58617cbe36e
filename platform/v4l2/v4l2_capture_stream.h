#pragma once

#include "platform/capture_stream.h"
#include "platform/newest_mailbox.h"
#include "platform/owned_thread.h"
#include "platform/v4l2/frame_converter.h"
#include "platform/v4l2/v4l2_device.h"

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
// thread keeps only the newest finished buffer; `takeFrame` converts that one to
// BGR, so frames that are never shown are never decoded.
class CaptureStream : public ICaptureStream {
public:
    using Log = std::function<void(const std::string&)>;

    // nullptr (errno set) when the node cannot be opened. `log` receives a line when
    // the driver settles on another format than the one asked for; it is called from
    // the capture thread. Why the stream ended is told by endReason().
    static std::unique_ptr<CaptureStream> open(std::shared_ptr<IIo> io, const std::string& node, Log log);
    ~CaptureStream() override;

    void setProperty(int property, double value) override;
    void setFrameReadyCallback(std::function<void()> callback) override;
    void start() override;
    FrameResult takeFrame(cv::Mat& frame) override;
    bool lendsRawFrames() const override { return true; }
    FrameResult takeRawFrame(IRawFrameReader& reader) override;
    std::optional<StreamEnd> endReason() override;
    std::optional<double> frameRate() override;

    // Waits until a finished buffer waits or the stream ended; false on timeout.
    bool waitForFrame(std::chrono::milliseconds timeout);
    // The format the driver settled on; nullopt before the stream is set up.
    std::optional<Device::PixelFormat> format();

    // The buffers the stream asks the driver for.
    static constexpr uint32_t kBufferCount = 4;

private:
    CaptureStream(std::shared_ptr<IIo> io, std::unique_ptr<Device> device, int wakeFd, Log log);
    // Lends the newest finished buffer to `use` and gives it back to the driver.
    template <class Use>
    FrameResult takeWith(Use&& use);
    void run(std::stop_token stop);
    bool setUp();
    void receive();
    void requeueReturned();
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
    std::unique_ptr<Device> device_;
    int wakeFd_;
    Log log_;
    uint32_t fourcc_ = 0;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    double framesPerSecond_ = 0; // 0: the device's own rate
    bool started_ = false;
    std::function<void()> frameReady_; // set before start(), then only read
    FrameConverter converter_;
    cv::Mat converted_;
    std::vector<Mapping> mappings_; // written before the first frame, read by takeFrame after

    // The newest frame, out of the driver's queue; closed when the stream ends.
    NewestMailbox<Device::DoneBuffer> kept_;
    std::mutex mutex_;
    std::optional<Device::PixelFormat> format_;
    std::vector<uint32_t> returned_; // taken frames the capture thread queues again
    std::optional<StreamEnd> end_;
    std::optional<double> frameRate_; // read back after the format was set
    OwnedThread thread_; // stopped by the destructor before the device goes
};

} // namespace lensorva::v4l2
