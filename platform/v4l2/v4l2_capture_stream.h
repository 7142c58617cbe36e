// SPDX-License-Identifier: GPL-3.0-or-later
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
    static std::unique_ptr<CaptureStream> Open(std::shared_ptr<IIo> io, const std::string& node, Log log,
                                               StallRule stall = {});
    ~CaptureStream() override;

    void Configure(const StreamConfig& config) override;
    void SetFrameReadyCallback(std::function<void()> callback) override;
    void Start() override;
    using ICaptureStream::TakeFrame;
    FrameResult TakeFrame(cv::Mat& frame, FrameStamp& stamp) override;
    bool LendsRawFrames() const override { return true; }
    FrameResult TakeRawFrame(IRawFrameReader& reader) override;
    std::optional<StreamEnd> EndReason() override;
    std::optional<double> FrameRate() override;
    uint64_t DamagedFrames() const override { return FDamaged.load(); }
    std::vector<StreamNotice> TakeNotices() override { return FRecovery.TakeNotices(); }
    // Every whole buffer as the driver filled it (the JPEG bytes of an MJPG frame).
    FrameTap* Tap() override { return &FTap; }

    // Waits until a finished buffer waits or the stream ended; false on timeout.
    bool WaitForFrame(std::chrono::milliseconds timeout);
    // The format the driver settled on; nullopt before the stream is set up.
    std::optional<Device::PixelFormat> StreamFormat();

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
    template <class Use> FrameResult TakeWith(Use&& use);
    void Run(std::stop_token stop);
    // Formats, buffers, STREAMON; the failure otherwise. `report`: log what the driver changed.
    std::optional<StreamEnd> SetUp(bool report);
    // Streams until stopped, ended or a fault.
    std::optional<Fault> RunStream(const std::stop_token& stop);
    // Restarts after `fault` until frames may come again; false when the stream ends.
    bool Recover(const std::stop_token& stop, Fault fault);
    // STREAMOFF, keeping in mind which buffers go back to the driver afterwards;
    // false (errno set) when the driver refuses.
    bool StreamOff();
    // The buffers back to the driver and STREAMON; else the device opened and set up
    // anew. nullopt when streaming again.
    std::optional<Fault> Restart();
    std::optional<Fault> Reopen();
    // Waits `length` unless asked to stop; false when asked.
    bool Pause(std::chrono::milliseconds length, const std::stop_token& stop);
    Received Receive();
    // A finished buffer as a frame (capture thread: the format is its own to read).
    RawFrame RawFrameOf(const Device::DoneBuffer& done) const;
    std::optional<Fault> RequeueReturned();
    // QBUF, remembering that the driver has the buffer.
    bool Requeue(uint32_t index);
    // The fault after a failed call (errno): the camera is gone, or `what` failed.
    static Fault FaultOf(const std::string& what);
    // Ends the stream for `why`, kept for endReason().
    void Finish(StreamEnd why);
    // Ends the stream after a failed call: the camera is gone, or `what` failed (errno).
    void Fail(const std::string& what);
    void Wake();
    // The buffer at `index` goes back to the driver through the capture thread.
    void GiveBack(uint32_t index);
    // Tells the reader that a frame waits or that the stream ended (capture thread).
    void Announce();
    void TearDown();

    struct Mapping {
        void* address = nullptr;
        size_t length = 0;
    };

    std::shared_ptr<IIo> FIo;        // outlives the device, which closes through it
    std::unique_ptr<Device> FDevice; // null after a failed reopen
    std::string FPath;
    platform::UniqueFd FWakeFd; // wakes the capture thread from its poll
    Log FLog;
    uint32_t FFourcc = 0;
    uint32_t FWidth = 0;
    uint32_t FHeight = 0;
    double FFramesPerSecond = 0; // 0: the device's own rate
    bool FStarted = false;
    std::function<void()> FFrameReady; // set before start(), then only read
    FrameConverter FConverter;
    cv::Mat FConverted;
    // Written before the first frame (and at a reopen, while no frame waits), read by takeFrame.
    std::vector<Mapping> FMappings;
    std::vector<bool> FInDriver;      // capture thread: which buffers the driver has
    std::vector<uint32_t> FToRequeue; // capture thread: what a restart gives back to the driver
    StreamRecovery FRecovery;
    std::atomic<uint64_t> FDamaged{0};
    // Held while a buffer is read, so that a reopen never unmaps memory being read.
    std::mutex FReaderMutex;

    // The newest frame, out of the driver's queue; closed when the stream ends.
    NewestMailbox<Device::DoneBuffer> FKept;
    FrameTap FTap; // every whole frame, for its subscribers; closed with kept_
    std::mutex FMutex;
    std::optional<Device::PixelFormat> FFormat;
    std::vector<uint32_t> FReturned; // taken frames the capture thread queues again
    std::optional<StreamEnd> FEnd;
    std::optional<double> FFrameRate; // read back after the format was set
    OwnedThread FThread;              // stopped by the destructor before the device goes
};

} // namespace lensorva::v4l2
