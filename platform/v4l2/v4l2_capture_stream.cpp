// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/v4l2/v4l2_capture_stream.h"

#include "platform/v4l2/pixel_codes.h"
#include "platform/v4l2/v4l2_io.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace lensorva::v4l2 {

namespace {

std::string SizeText(uint32_t fourcc, uint32_t width, uint32_t height)
{
    return PixelFormatText(fourcc) + " " + std::to_string(width) + "x" + std::to_string(height);
}

// "30 fps", "29.97 fps".
std::string RateText(double framesPerSecond)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4g fps", framesPerSecond);
    return text;
}

// The device's own code for a requested one: the same code when offered, else
// the first offered code that the format list shows with the same text ("YUY2"
// is YUYV, "RGB24" is RGB3 or BGR3); the request itself when none matches.
uint32_t ResolveCode(uint32_t requested, const std::vector<uint32_t>& offered)
{
    for (uint32_t code : offered)
        if (code == requested)
            return code;
    const std::string text = PixelFormatText(requested);
    for (uint32_t code : offered)
        if (PixelFormatText(code) == text)
            return code;
    return requested;
}

bool DeviceGone(int error)
{
    return error == ENODEV || error == ENXIO;
}

// A buffer's time as the frame's capture time.
std::optional<CaptureClock::time_point> CaptureTime(const std::optional<std::chrono::nanoseconds>& timestamp)
{
    if (!timestamp)
        return std::nullopt;
    return CaptureClock::time_point(std::chrono::duration_cast<CaptureClock::duration>(*timestamp));
}

int TimeoutMs(std::chrono::nanoseconds left)
{
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return static_cast<int>(std::clamp<long long>(ms, 0, 86400000));
}

} // namespace

std::unique_ptr<CaptureStream> CaptureStream::Open(std::shared_ptr<IIo> io, const std::string& node, Log log,
                                                   StallRule stall)
{
    auto device = Device::Open(*io, node);
    if (!device)
        return nullptr;
    platform::UniqueFd wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!wakeFd)
        return nullptr;
    return std::unique_ptr<CaptureStream>(
        new CaptureStream(std::move(io), std::move(device), std::move(wakeFd), std::move(log), stall));
}

CaptureStream::CaptureStream(std::shared_ptr<IIo> io, std::unique_ptr<Device> device, platform::UniqueFd wakeFd,
                             Log log, StallRule stall)
    : FIo(std::move(io)), FDevice(std::move(device)), FPath(FDevice->Path()), FWakeFd(std::move(wakeFd)),
      FLog(std::move(log)), FRecovery(stall)
{
    FReturned.reserve(32);
}

CaptureStream::~CaptureStream()
{
    FThread.Stop();
    TearDown();
}

void CaptureStream::Configure(const StreamConfig& config)
{
    if (FStarted)
        return;
    FFourcc = PixelCodeOf(config);
    const auto usable = [](int length) { return length >= 1 && length <= 65535; };
    FWidth = config.size && usable(config.size->width) ? static_cast<uint32_t>(config.size->width) : 0;
    FHeight = config.size && usable(config.size->height) ? static_cast<uint32_t>(config.size->height) : 0;
    const auto rate = config.frameRate;
    FFramesPerSecond = rate && std::isfinite(*rate) && *rate > 0 && *rate <= 1e6 ? *rate : 0;
}

void CaptureStream::SetFrameReadyCallback(std::function<void()> callback)
{
    if (!FStarted)
        FFrameReady = std::move(callback);
}

void CaptureStream::Announce()
{
    if (FFrameReady)
        FFrameReady();
}

void CaptureStream::Start()
{
    if (FStarted)
        return;
    FStarted = true;
    if (!FThread.Start([this](std::stop_token stop) { Run(stop); }, [this] { Wake(); })) {
        FKept.Close();
        Announce();
    }
}

template <class Use> ICaptureStream::FrameResult CaptureStream::TakeWith(Use&& use)
{
    // A reopen waits for this read to end before the buffers go.
    const std::lock_guard reading(FReaderMutex);
    Device::DoneBuffer taken;
    switch (FKept.Take(taken)) {
    case NewestMailbox<Device::DoneBuffer>::Taken::Empty:
        return FrameResult::NoNewFrame;
    case NewestMailbox<Device::DoneBuffer>::Taken::Closed:
        return FrameResult::Ended;
    case NewestMailbox<Device::DoneBuffer>::Taken::Value:
        break;
    }
    Device::PixelFormat format;
    {
        // Set before the first buffer was queued, so a frame always has it.
        const std::lock_guard lock(FMutex);
        format = *FFormat;
    }
    // The buffer is ours until it goes back: the capture thread never queues it meanwhile.
    const Mapping& memory = FMappings[taken.index];
    const RawFrame raw{PixelFormatOf(format.fourcc),
                       static_cast<int>(format.width),
                       static_cast<int>(format.height),
                       format.bytesPerLine,
                       static_cast<const uint8_t*>(memory.address),
                       std::min<size_t>(taken.bytesUsed, memory.length),
                       {CaptureTime(taken.timestamp), taken.sequence}};
    bool used = false;
    try {
        used = use(raw);
    } catch (...) {
        GiveBack(taken.index);
        throw;
    }
    GiveBack(taken.index);
    if (!used) {
        // A JPEG the decoder finds fault with: the next frame will do.
        ++FDamaged;
        return FrameResult::NoNewFrame;
    }
    return FrameResult::Frame;
}

void CaptureStream::GiveBack(uint32_t index)
{
    {
        const std::lock_guard lock(FMutex);
        FReturned.push_back(index);
    }
    Wake();
}

ICaptureStream::FrameResult CaptureStream::TakeFrame(cv::Mat& frame, FrameStamp& stamp)
{
    bool direct = false;
    FrameStamp taken;
    const FrameResult result = TakeWith([&](const RawFrame& raw) {
        // Raw frames are checked before anything is written, so they convert straight
        // into the caller's buffer; a JPEG can fail half-way and goes through our own.
        direct = RawFrameBytes(raw.format, raw.bytesPerLine, raw.height) > 0;
        taken = raw.stamp;
        return FConverter.Convert(raw, direct ? frame : FConverted);
    });
    if (result == FrameResult::Frame) {
        if (!direct)
            std::swap(frame, FConverted);
        stamp = taken;
    }
    return result;
}

ICaptureStream::FrameResult CaptureStream::TakeRawFrame(IRawFrameReader& reader)
{
    return TakeWith([&](const RawFrame& raw) { return reader.Read(raw); });
}

bool CaptureStream::WaitForFrame(std::chrono::milliseconds timeout)
{
    return FKept.WaitFor(timeout);
}

std::optional<Device::PixelFormat> CaptureStream::StreamFormat()
{
    const std::lock_guard lock(FMutex);
    return FFormat;
}

void CaptureStream::Wake()
{
    const uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(FWakeFd.get(), &one, sizeof one);
}

void CaptureStream::Finish(StreamEnd why)
{
    {
        const std::lock_guard lock(FMutex);
        FEnd = std::move(why);
    }
    // After the reason: whoever sees the end can read why.
    FKept.Close();
    FTap.Close();
    Announce();
}

CaptureStream::Fault CaptureStream::FaultOf(const std::string& what)
{
    const int error = errno;
    if (DeviceGone(error))
        return {true, std::strerror(error)};
    return {false, what + ": " + std::strerror(error)};
}

void CaptureStream::Fail(const std::string& what)
{
    const Fault fault = FaultOf(what);
    Finish({fault.gone, fault.cause});
}

std::optional<double> CaptureStream::FrameRate()
{
    const std::lock_guard lock(FMutex);
    return FFrameRate;
}

std::optional<StreamEnd> CaptureStream::EndReason()
{
    const std::lock_guard lock(FMutex);
    return FEnd;
}

std::optional<StreamEnd> CaptureStream::SetUp(bool report)
{
    const auto failure = [](const std::string& what) {
        const Fault fault = FaultOf(what);
        return StreamEnd{fault.gone, fault.cause};
    };
    const std::vector<uint32_t> offered = FDevice->PixelFormats();
    const auto current = FDevice->CurrentFormat();
    uint32_t code = FFourcc ? ResolveCode(FFourcc, offered) : 0;
    if (!code)
        code = current ? current->fourcc : (offered.empty() ? 0 : offered.front());
    const uint32_t width = FWidth ? FWidth : (current ? current->width : 640);
    const uint32_t height = FHeight ? FHeight : (current ? current->height : 480);

    const auto set = FDevice->SetFormat(code, width, height);
    if (!set)
        return failure("the format " + SizeText(code, width, height) + " cannot be set");
    if (PixelFormatText(set->fourcc) != PixelFormatText(code) || set->width != width || set->height != height) {
        if (FLog && report)
            FLog("Camera: " + FPath + ": asked for " + SizeText(code, width, height) + ", the camera delivers " +
                 SizeText(set->fourcc, set->width, set->height) + ".");
    }
    // The rate after the format: setting the format resets the device's rate.
    std::optional<double> rate;
    if (FFramesPerSecond > 0) {
        rate = FDevice->SetFrameRate(FFramesPerSecond);
        if (!rate) {
            if (FLog && report)
                FLog("Camera: " + FPath + ": the frame rate " + RateText(FFramesPerSecond) +
                     " cannot be set: " + std::strerror(errno) + ".");
            rate = FDevice->FrameRate();
        } else if (std::abs(*rate - FFramesPerSecond) > 0.01 && FLog && report) {
            FLog("Camera: " + FPath + ": asked for " + RateText(FFramesPerSecond) + ", the camera runs at " +
                 RateText(*rate) + ".");
        }
    } else {
        rate = FDevice->FrameRate();
    }
    {
        const std::lock_guard lock(FMutex);
        FFrameRate = rate;
    }
    if (!CanConvertToBgr(PixelFormatOf(set->fourcc)))
        return StreamEnd{false,
                         "frames in " + PixelFormatText(set->fourcc) + " cannot be shown; choose another format"};
    const int count = FDevice->RequestBuffers(kBufferCount);
    if (count < 0)
        return failure("no capture buffers");
    if (count == 0)
        return StreamEnd{false, "no capture buffers: none granted"};
    for (uint32_t index = 0; index < static_cast<uint32_t>(count); ++index) {
        const auto place = FDevice->QueryBuffer(index);
        void* address = place ? FDevice->Map(*place) : nullptr;
        if (!address)
            return failure("capture buffer cannot be mapped");
        FMappings.push_back({address, place->length});
    }
    FInDriver.assign(FMappings.size(), false);
    {
        const std::lock_guard lock(FMutex);
        FFormat = *set;
    }
    for (uint32_t index = 0; index < FMappings.size(); ++index) {
        if (!Requeue(index))
            return failure("capture buffer cannot be queued");
    }
    if (!FDevice->StreamOn())
        return failure("streaming does not start");
    return std::nullopt;
}

void CaptureStream::Run(std::stop_token stop)
{
    if (const auto failed = SetUp(true)) {
        Finish(*failed);
        return;
    }
    for (;;) {
        std::optional<Fault> fault = RunStream(stop);
        if (!fault)
            return;
        if (fault->gone) {
            Finish({true, fault->cause});
            return;
        }
        if (!Recover(stop, std::move(*fault)))
            return;
    }
}

std::optional<CaptureStream::Fault> CaptureStream::RunStream(const std::stop_token& stop)
{
    bool first = true; // the first frame since the (re)start may take longer
    auto lastFrame = CaptureClock::now();
    for (;;) {
        if (auto fault = RequeueReturned())
            return fault;
        if (stop.stop_requested() || FKept.Closed())
            return std::nullopt;
        const auto limit = FRecovery.Rule().Limit(FrameRate(), first);
        const auto left = lastFrame + limit - CaptureClock::now();
        if (left <= CaptureClock::duration::zero())
            return Fault{false, NoFrameCause(limit)};
        const auto ready = FDevice->Wait(POLLIN, FWakeFd.get(), TimeoutMs(left));
        if (!ready) {
            if (errno == EINTR)
                continue;
            Fail("waiting for frames failed");
            return std::nullopt;
        }
        if (ready->wake & POLLIN) {
            uint64_t count = 0;
            [[maybe_unused]] const auto drained = ::read(FWakeFd.get(), &count, sizeof count);
        }
        if (ready->device & POLLIN) {
            const Received received = Receive();
            if (received.frame) {
                lastFrame = CaptureClock::now();
                first = false;
            }
            if (received.fault)
                return received.fault;
        } else if (ready->device & (POLLERR | POLLHUP | POLLNVAL)) {
            // Unplugged, or the queue in its error state: a query tells which.
            if (!FDevice->CurrentFormat())
                return FaultOf("the driver reports an error");
            return Fault{false, "the driver reports an error"};
        }
    }
}

bool CaptureStream::Recover(const std::stop_token& stop, Fault fault)
{
    for (;;) {
        const auto rest = FRecovery.Trouble(fault.cause);
        if (!rest) {
            Finish({false, FRecovery.GiveUpReason(fault.cause)});
            return false;
        }
        // The camera rests with every buffer given back, then starts again.
        if (!StreamOff() && DeviceGone(errno)) {
            Finish({true, std::strerror(errno)});
            return false;
        }
        if (!Pause(*rest, stop))
            return false;
        const std::optional<Fault> failed = Restart();
        if (!failed)
            return true;
        if (failed->gone) {
            Finish({true, failed->cause});
            return false;
        }
        fault = *failed;
    }
}

bool CaptureStream::StreamOff()
{
    if (!FDevice || FMappings.empty())
        return true; // nothing streams after a failed reopen
    for (uint32_t index = 0; index < FInDriver.size(); ++index)
        if (FInDriver[index])
            FToRequeue.push_back(index);
    FInDriver.assign(FInDriver.size(), false);
    // The frame nobody took is stale by now; a frame being read comes back by itself.
    Device::DoneBuffer kept;
    if (FKept.Take(kept) == NewestMailbox<Device::DoneBuffer>::Taken::Value)
        FToRequeue.push_back(kept.index);
    return FDevice->StreamOff();
}

std::optional<CaptureStream::Fault> CaptureStream::Restart()
{
    if (FDevice && !FMappings.empty()) {
        bool queued = true;
        for (uint32_t index : FToRequeue)
            queued = queued && Requeue(index);
        FToRequeue.clear();
        if (queued && !RequeueReturned() && FDevice->StreamOn())
            return std::nullopt;
        if (DeviceGone(errno))
            return Fault{true, std::strerror(errno)};
    }
    return Reopen();
}

std::optional<CaptureStream::Fault> CaptureStream::Reopen()
{
    {
        // No frame is read while the buffers go, and none of the old ones is left to read.
        const std::lock_guard reading(FReaderMutex);
        Device::DoneBuffer stale;
        FKept.Take(stale);
        const std::lock_guard lock(FMutex);
        FReturned.clear();
    }
    FToRequeue.clear();
    TearDown();
    FDevice = Device::Open(*FIo, FPath);
    if (!FDevice)
        return FaultOf("the camera cannot be opened again");
    if (const auto failed = SetUp(false))
        return Fault{failed->cameraGone, failed->reason};
    return std::nullopt;
}

bool CaptureStream::Pause(std::chrono::milliseconds length, const std::stop_token& stop)
{
    const auto until = CaptureClock::now() + length;
    while (!stop.stop_requested()) {
        const auto left = until - CaptureClock::now();
        if (left <= CaptureClock::duration::zero())
            return true;
        // Woken by a stop, and by buffers the reader gives back (requeued at the restart).
        pollfd wakeUp{FWakeFd.get(), POLLIN, 0};
        if (::poll(&wakeUp, 1, TimeoutMs(left)) > 0) {
            uint64_t count = 0;
            [[maybe_unused]] const auto drained = ::read(FWakeFd.get(), &count, sizeof count);
        }
    }
    return false;
}

CaptureStream::Received CaptureStream::Receive()
{
    // Oldest first: each newer usable frame replaces the kept one, which goes back at once.
    Received received;
    for (;;) {
        // Frames taken meanwhile go back first, so the driver is never short of buffers.
        if ((received.fault = RequeueReturned()))
            return received;
        const auto done = FDevice->DequeueBuffer();
        if (!done) {
            if (errno != EAGAIN)
                received.fault = FaultOf("frames cannot be read");
            return received;
        }
        const bool known = done->index < FMappings.size();
        if (known)
            FInDriver[done->index] = false;
        const size_t needed = FFormat ? RawFrameBytes(PixelFormatOf(FFormat->fourcc), FFormat->bytesPerLine,
                                                      static_cast<int>(FFormat->height))
                                      : 0;
        const bool usable =
            known && !(done->flags & V4L2_BUF_FLAG_ERROR) && done->bytesUsed > 0 && done->bytesUsed >= needed;
        std::optional<uint32_t> release;
        if (!usable) {
            if (known) {
                ++FDamaged;
                release = done->index;
            }
        } else {
            // Before the frame is announced: whoever sees it also sees the stream running again.
            received.frame = true;
            FRecovery.FrameArrived();
            // Every whole frame to the tap, copied out of the buffer only for its subscribers.
            if (FTap.Subscribed())
                FTap.Offer(RawFrameOf(*done));
            Device::DoneBuffer incoming = *done;
            if (FKept.Put(incoming))
                release = incoming.index; // the frame it replaced, never taken
            Announce();
        }
        if (release && !Requeue(*release)) {
            received.fault = FaultOf("frames cannot be read");
            FToRequeue.push_back(*release);
            return received;
        }
    }
}

RawFrame CaptureStream::RawFrameOf(const Device::DoneBuffer& done) const
{
    // The capture thread set the format before it queued the first buffer.
    const Mapping& memory = FMappings[done.index];
    const PixelFormat format = PixelFormatOf(FFormat->fourcc);
    return {format,
            static_cast<int>(FFormat->width),
            static_cast<int>(FFormat->height),
            IsJpegFormat(format) ? 0 : FFormat->bytesPerLine,
            static_cast<const uint8_t*>(memory.address),
            std::min<size_t>(done.bytesUsed, memory.length),
            {CaptureTime(done.timestamp), done.sequence}};
}

bool CaptureStream::Requeue(uint32_t index)
{
    if (!FDevice->QueueBuffer(index))
        return false;
    if (index < FInDriver.size())
        FInDriver[index] = true;
    return true;
}

std::optional<CaptureStream::Fault> CaptureStream::RequeueReturned()
{
    std::array<uint32_t, 32> indices{};
    size_t count = 0;
    {
        const std::lock_guard lock(FMutex);
        for (uint32_t index : FReturned)
            if (count < indices.size())
                indices[count++] = index;
        FReturned.clear();
    }
    for (size_t i = 0; i < count; ++i) {
        if (!Requeue(indices[i])) {
            const Fault fault = FaultOf("frames cannot be read");
            // The restart gives them to the driver, so none is lost to the stream.
            FToRequeue.insert(FToRequeue.end(), indices.begin() + static_cast<long>(i),
                              indices.begin() + static_cast<long>(count));
            return fault;
        }
    }
    return std::nullopt;
}

void CaptureStream::TearDown()
{
    // STREAMOFF, unmap, free the buffers, close: every step even after an unplug,
    // when the ioctls fail but the maps and the descriptor must still go.
    if (FDevice && !FMappings.empty()) {
        FDevice->StreamOff();
        for (const Mapping& mapping : FMappings)
            FDevice->Unmap(mapping.address, mapping.length);
        FMappings.clear();
        FDevice->RequestBuffers(0);
    }
    FMappings.clear();
    FInDriver.clear();
    FDevice.reset();
}

} // namespace lensorva::v4l2
