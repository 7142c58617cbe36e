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

std::string sizeText(uint32_t fourcc, uint32_t width, uint32_t height)
{
    return pixelFormatText(fourcc) + " " + std::to_string(width) + "x" + std::to_string(height);
}

// "30 fps", "29.97 fps".
std::string rateText(double framesPerSecond)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4g fps", framesPerSecond);
    return text;
}

// The device's own code for a requested one: the same code when offered, else
// the first offered code that the format list shows with the same text ("YUY2"
// is YUYV, "RGB24" is RGB3 or BGR3); the request itself when none matches.
uint32_t resolveCode(uint32_t requested, const std::vector<uint32_t>& offered)
{
    for (uint32_t code : offered)
        if (code == requested)
            return code;
    const std::string text = pixelFormatText(requested);
    for (uint32_t code : offered)
        if (pixelFormatText(code) == text)
            return code;
    return requested;
}

bool deviceGone(int error)
{
    return error == ENODEV || error == ENXIO;
}

// A buffer's time as the frame's capture time.
std::optional<CaptureClock::time_point> captureTime(const std::optional<std::chrono::nanoseconds>& timestamp)
{
    if (!timestamp)
        return std::nullopt;
    return CaptureClock::time_point(std::chrono::duration_cast<CaptureClock::duration>(*timestamp));
}

int timeoutMs(std::chrono::nanoseconds left)
{
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return static_cast<int>(std::clamp<long long>(ms, 0, 86400000));
}

} // namespace

std::unique_ptr<CaptureStream> CaptureStream::open(std::shared_ptr<IIo> io, const std::string& node, Log log,
                                                   StallRule stall)
{
    auto device = Device::open(*io, node);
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
    : io_(std::move(io)), device_(std::move(device)), path_(device_->path()), wakeFd_(std::move(wakeFd)),
      log_(std::move(log)),
      recovery_(stall)
{
    returned_.reserve(32);
}

CaptureStream::~CaptureStream()
{
    thread_.stop();
    tearDown();
}

void CaptureStream::configure(const StreamConfig& config)
{
    if (started_)
        return;
    fourcc_ = pixelCodeOf(config);
    const auto usable = [](int length) { return length >= 1 && length <= 65535; };
    width_ = config.size && usable(config.size->width) ? static_cast<uint32_t>(config.size->width) : 0;
    height_ = config.size && usable(config.size->height) ? static_cast<uint32_t>(config.size->height) : 0;
    const auto rate = config.frameRate;
    framesPerSecond_ = rate && std::isfinite(*rate) && *rate > 0 && *rate <= 1e6 ? *rate : 0;
}

void CaptureStream::setFrameReadyCallback(std::function<void()> callback)
{
    if (!started_)
        frameReady_ = std::move(callback);
}

void CaptureStream::announce()
{
    if (frameReady_)
        frameReady_();
}

void CaptureStream::start()
{
    if (started_)
        return;
    started_ = true;
    if (!thread_.start([this](std::stop_token stop) { run(stop); }, [this] { wake(); })) {
        kept_.close();
        announce();
    }
}

template <class Use>
ICaptureStream::FrameResult CaptureStream::takeWith(Use&& use)
{
    // A reopen waits for this read to end before the buffers go.
    const std::lock_guard reading(readerMutex_);
    Device::DoneBuffer taken;
    switch (kept_.take(taken)) {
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
        const std::lock_guard lock(mutex_);
        format = *format_;
    }
    // The buffer is ours until it goes back: the capture thread never queues it meanwhile.
    const Mapping& memory = mappings_[taken.index];
    const RawFrame raw{pixelFormatOf(format.fourcc),
                       static_cast<int>(format.width),
                       static_cast<int>(format.height),
                       format.bytesPerLine,
                       static_cast<const uint8_t*>(memory.address),
                       std::min<size_t>(taken.bytesUsed, memory.length),
                       {captureTime(taken.timestamp), taken.sequence}};
    bool used = false;
    try {
        used = use(raw);
    } catch (...) {
        giveBack(taken.index);
        throw;
    }
    giveBack(taken.index);
    if (!used) {
        // A JPEG the decoder finds fault with: the next frame will do.
        ++damaged_;
        return FrameResult::NoNewFrame;
    }
    return FrameResult::Frame;
}

void CaptureStream::giveBack(uint32_t index)
{
    {
        const std::lock_guard lock(mutex_);
        returned_.push_back(index);
    }
    wake();
}

ICaptureStream::FrameResult CaptureStream::takeFrame(cv::Mat& frame, FrameStamp& stamp)
{
    bool direct = false;
    FrameStamp taken;
    const FrameResult result = takeWith([&](const RawFrame& raw) {
        // Raw frames are checked before anything is written, so they convert straight
        // into the caller's buffer; a JPEG can fail half-way and goes through our own.
        direct = RawFrameBytes(raw.format, raw.bytesPerLine, raw.height) > 0;
        taken = raw.stamp;
        return converter_.Convert(raw, direct ? frame : converted_);
    });
    if (result == FrameResult::Frame) {
        if (!direct)
            std::swap(frame, converted_);
        stamp = taken;
    }
    return result;
}

ICaptureStream::FrameResult CaptureStream::takeRawFrame(IRawFrameReader& reader)
{
    return takeWith([&](const RawFrame& raw) { return reader.Read(raw); });
}

bool CaptureStream::waitForFrame(std::chrono::milliseconds timeout)
{
    return kept_.waitFor(timeout);
}

std::optional<Device::PixelFormat> CaptureStream::streamFormat()
{
    const std::lock_guard lock(mutex_);
    return format_;
}

void CaptureStream::wake()
{
    const uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wakeFd_.get(), &one, sizeof one);
}

void CaptureStream::finish(StreamEnd why)
{
    {
        const std::lock_guard lock(mutex_);
        end_ = std::move(why);
    }
    // After the reason: whoever sees the end can read why.
    kept_.close();
    tap_.close();
    announce();
}

CaptureStream::Fault CaptureStream::faultOf(const std::string& what)
{
    const int error = errno;
    if (deviceGone(error))
        return {true, std::strerror(error)};
    return {false, what + ": " + std::strerror(error)};
}

void CaptureStream::fail(const std::string& what)
{
    const Fault fault = faultOf(what);
    finish({fault.gone, fault.cause});
}

std::optional<double> CaptureStream::frameRate()
{
    const std::lock_guard lock(mutex_);
    return frameRate_;
}

std::optional<StreamEnd> CaptureStream::endReason()
{
    const std::lock_guard lock(mutex_);
    return end_;
}

std::optional<StreamEnd> CaptureStream::setUp(bool report)
{
    const auto failure = [](const std::string& what) {
        const Fault fault = faultOf(what);
        return StreamEnd{fault.gone, fault.cause};
    };
    const std::vector<uint32_t> offered = device_->pixelFormats();
    const auto current = device_->currentFormat();
    uint32_t code = fourcc_ ? resolveCode(fourcc_, offered) : 0;
    if (!code)
        code = current ? current->fourcc : (offered.empty() ? 0 : offered.front());
    const uint32_t width = width_ ? width_ : (current ? current->width : 640);
    const uint32_t height = height_ ? height_ : (current ? current->height : 480);

    const auto set = device_->setFormat(code, width, height);
    if (!set)
        return failure("the format " + sizeText(code, width, height) + " cannot be set");
    if (pixelFormatText(set->fourcc) != pixelFormatText(code) || set->width != width || set->height != height) {
        if (log_ && report)
            log_("Camera: " + path_ + ": asked for " + sizeText(code, width, height) + ", the camera delivers " +
                 sizeText(set->fourcc, set->width, set->height) + ".");
    }
    // The rate after the format: setting the format resets the device's rate.
    std::optional<double> rate;
    if (framesPerSecond_ > 0) {
        rate = device_->setFrameRate(framesPerSecond_);
        if (!rate) {
            if (log_ && report)
                log_("Camera: " + path_ + ": the frame rate " + rateText(framesPerSecond_) +
                     " cannot be set: " + std::strerror(errno) + ".");
            rate = device_->frameRate();
        } else if (std::abs(*rate - framesPerSecond_) > 0.01 && log_ && report) {
            log_("Camera: " + path_ + ": asked for " + rateText(framesPerSecond_) + ", the camera runs at " +
                 rateText(*rate) + ".");
        }
    } else {
        rate = device_->frameRate();
    }
    {
        const std::lock_guard lock(mutex_);
        frameRate_ = rate;
    }
    if (!CanConvertToBgr(pixelFormatOf(set->fourcc)))
        return StreamEnd{false,
                         "frames in " + pixelFormatText(set->fourcc) + " cannot be shown; choose another format"};
    const int count = device_->requestBuffers(kBufferCount);
    if (count < 0)
        return failure("no capture buffers");
    if (count == 0)
        return StreamEnd{false, "no capture buffers: none granted"};
    for (uint32_t index = 0; index < static_cast<uint32_t>(count); ++index) {
        const auto place = device_->queryBuffer(index);
        void* address = place ? device_->map(*place) : nullptr;
        if (!address)
            return failure("capture buffer cannot be mapped");
        mappings_.push_back({address, place->length});
    }
    inDriver_.assign(mappings_.size(), false);
    {
        const std::lock_guard lock(mutex_);
        format_ = *set;
    }
    for (uint32_t index = 0; index < mappings_.size(); ++index) {
        if (!requeue(index))
            return failure("capture buffer cannot be queued");
    }
    if (!device_->streamOn())
        return failure("streaming does not start");
    return std::nullopt;
}

void CaptureStream::run(std::stop_token stop)
{
    if (const auto failed = setUp(true)) {
        finish(*failed);
        return;
    }
    for (;;) {
        std::optional<Fault> fault = runStream(stop);
        if (!fault)
            return;
        if (fault->gone) {
            finish({true, fault->cause});
            return;
        }
        if (!recover(stop, std::move(*fault)))
            return;
    }
}

std::optional<CaptureStream::Fault> CaptureStream::runStream(const std::stop_token& stop)
{
    bool first = true; // the first frame since the (re)start may take longer
    auto lastFrame = CaptureClock::now();
    for (;;) {
        if (auto fault = requeueReturned())
            return fault;
        if (stop.stop_requested() || kept_.closed())
            return std::nullopt;
        const auto limit = recovery_.Rule().Limit(frameRate(), first);
        const auto left = lastFrame + limit - CaptureClock::now();
        if (left <= CaptureClock::duration::zero())
            return Fault{false, NoFrameCause(limit)};
        const auto ready = device_->wait(POLLIN, wakeFd_.get(), timeoutMs(left));
        if (!ready) {
            if (errno == EINTR)
                continue;
            fail("waiting for frames failed");
            return std::nullopt;
        }
        if (ready->wake & POLLIN) {
            uint64_t count = 0;
            [[maybe_unused]] const auto drained = ::read(wakeFd_.get(), &count, sizeof count);
        }
        if (ready->device & POLLIN) {
            const Received received = receive();
            if (received.frame) {
                lastFrame = CaptureClock::now();
                first = false;
            }
            if (received.fault)
                return received.fault;
        } else if (ready->device & (POLLERR | POLLHUP | POLLNVAL)) {
            // Unplugged, or the queue in its error state: a query tells which.
            if (!device_->currentFormat())
                return faultOf("the driver reports an error");
            return Fault{false, "the driver reports an error"};
        }
    }
}

bool CaptureStream::recover(const std::stop_token& stop, Fault fault)
{
    for (;;) {
        const auto rest = recovery_.Trouble(fault.cause);
        if (!rest) {
            finish({false, recovery_.GiveUpReason(fault.cause)});
            return false;
        }
        // The camera rests with every buffer given back, then starts again.
        if (!streamOff() && deviceGone(errno)) {
            finish({true, std::strerror(errno)});
            return false;
        }
        if (!pause(*rest, stop))
            return false;
        const std::optional<Fault> failed = restart();
        if (!failed)
            return true;
        if (failed->gone) {
            finish({true, failed->cause});
            return false;
        }
        fault = *failed;
    }
}

bool CaptureStream::streamOff()
{
    if (!device_ || mappings_.empty())
        return true; // nothing streams after a failed reopen
    for (uint32_t index = 0; index < inDriver_.size(); ++index)
        if (inDriver_[index])
            toRequeue_.push_back(index);
    inDriver_.assign(inDriver_.size(), false);
    // The frame nobody took is stale by now; a frame being read comes back by itself.
    Device::DoneBuffer kept;
    if (kept_.take(kept) == NewestMailbox<Device::DoneBuffer>::Taken::Value)
        toRequeue_.push_back(kept.index);
    return device_->streamOff();
}

std::optional<CaptureStream::Fault> CaptureStream::restart()
{
    if (device_ && !mappings_.empty()) {
        bool queued = true;
        for (uint32_t index : toRequeue_)
            queued = queued && requeue(index);
        toRequeue_.clear();
        if (queued && !requeueReturned() && device_->streamOn())
            return std::nullopt;
        if (deviceGone(errno))
            return Fault{true, std::strerror(errno)};
    }
    return reopen();
}

std::optional<CaptureStream::Fault> CaptureStream::reopen()
{
    {
        // No frame is read while the buffers go, and none of the old ones is left to read.
        const std::lock_guard reading(readerMutex_);
        Device::DoneBuffer stale;
        kept_.take(stale);
        const std::lock_guard lock(mutex_);
        returned_.clear();
    }
    toRequeue_.clear();
    tearDown();
    device_ = Device::open(*io_, path_);
    if (!device_)
        return faultOf("the camera cannot be opened again");
    if (const auto failed = setUp(false))
        return Fault{failed->cameraGone, failed->reason};
    return std::nullopt;
}

bool CaptureStream::pause(std::chrono::milliseconds length, const std::stop_token& stop)
{
    const auto until = CaptureClock::now() + length;
    while (!stop.stop_requested()) {
        const auto left = until - CaptureClock::now();
        if (left <= CaptureClock::duration::zero())
            return true;
        // Woken by a stop, and by buffers the reader gives back (requeued at the restart).
        pollfd wakeUp{wakeFd_.get(), POLLIN, 0};
        if (::poll(&wakeUp, 1, timeoutMs(left)) > 0) {
            uint64_t count = 0;
            [[maybe_unused]] const auto drained = ::read(wakeFd_.get(), &count, sizeof count);
        }
    }
    return false;
}

CaptureStream::Received CaptureStream::receive()
{
    // Oldest first: each newer usable frame replaces the kept one, which goes back at once.
    Received received;
    for (;;) {
        // Frames taken meanwhile go back first, so the driver is never short of buffers.
        if ((received.fault = requeueReturned()))
            return received;
        const auto done = device_->dequeueBuffer();
        if (!done) {
            if (errno != EAGAIN)
                received.fault = faultOf("frames cannot be read");
            return received;
        }
        const bool known = done->index < mappings_.size();
        if (known)
            inDriver_[done->index] = false;
        const size_t needed = format_ ? RawFrameBytes(pixelFormatOf(format_->fourcc), format_->bytesPerLine,
                                                      static_cast<int>(format_->height))
                                      : 0;
        const bool usable = known && !(done->flags & V4L2_BUF_FLAG_ERROR) && done->bytesUsed > 0 &&
                            done->bytesUsed >= needed;
        std::optional<uint32_t> release;
        if (!usable) {
            if (known) {
                ++damaged_;
                release = done->index;
            }
        } else {
            // Before the frame is announced: whoever sees it also sees the stream running again.
            received.frame = true;
            recovery_.FrameArrived();
            // Every whole frame to the tap, copied out of the buffer only for its subscribers.
            if (tap_.subscribed())
                tap_.offer(rawFrameOf(*done));
            Device::DoneBuffer incoming = *done;
            if (kept_.put(incoming))
                release = incoming.index; // the frame it replaced, never taken
            announce();
        }
        if (release && !requeue(*release)) {
            received.fault = faultOf("frames cannot be read");
            toRequeue_.push_back(*release);
            return received;
        }
    }
}

RawFrame CaptureStream::rawFrameOf(const Device::DoneBuffer& done) const
{
    // The capture thread set the format before it queued the first buffer.
    const Mapping& memory = mappings_[done.index];
    const PixelFormat format = pixelFormatOf(format_->fourcc);
    return {format,
            static_cast<int>(format_->width),
            static_cast<int>(format_->height),
            IsJpegFormat(format) ? 0 : format_->bytesPerLine,
            static_cast<const uint8_t*>(memory.address),
            std::min<size_t>(done.bytesUsed, memory.length),
            {captureTime(done.timestamp), done.sequence}};
}

bool CaptureStream::requeue(uint32_t index)
{
    if (!device_->queueBuffer(index))
        return false;
    if (index < inDriver_.size())
        inDriver_[index] = true;
    return true;
}

std::optional<CaptureStream::Fault> CaptureStream::requeueReturned()
{
    std::array<uint32_t, 32> indices{};
    size_t count = 0;
    {
        const std::lock_guard lock(mutex_);
        for (uint32_t index : returned_)
            if (count < indices.size())
                indices[count++] = index;
        returned_.clear();
    }
    for (size_t i = 0; i < count; ++i) {
        if (!requeue(indices[i])) {
            const Fault fault = faultOf("frames cannot be read");
            // The restart gives them to the driver, so none is lost to the stream.
            toRequeue_.insert(toRequeue_.end(), indices.begin() + static_cast<long>(i),
                              indices.begin() + static_cast<long>(count));
            return fault;
        }
    }
    return std::nullopt;
}

void CaptureStream::tearDown()
{
    // STREAMOFF, unmap, free the buffers, close: every step even after an unplug,
    // when the ioctls fail but the maps and the descriptor must still go.
    if (device_ && !mappings_.empty()) {
        device_->streamOff();
        for (const Mapping& mapping : mappings_)
            device_->unmap(mapping.address, mapping.length);
        mappings_.clear();
        device_->requestBuffers(0);
    }
    mappings_.clear();
    inDriver_.clear();
    device_.reset();
}

} // namespace lensorva::v4l2
