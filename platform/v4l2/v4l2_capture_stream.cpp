#include "platform/v4l2/v4l2_capture_stream.h"

#include "platform/v4l2/v4l2_io.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <linux/videodev2.h>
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

} // namespace

std::unique_ptr<CaptureStream> CaptureStream::open(std::shared_ptr<IIo> io, const std::string& node, Log log)
{
    auto device = Device::open(*io, node);
    if (!device)
        return nullptr;
    const int wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd < 0)
        return nullptr;
    return std::unique_ptr<CaptureStream>(new CaptureStream(std::move(io), std::move(device), wakeFd, std::move(log)));
}

CaptureStream::CaptureStream(std::shared_ptr<IIo> io, std::unique_ptr<Device> device, int wakeFd, Log log)
    : io_(std::move(io)), device_(std::move(device)), wakeFd_(wakeFd), log_(std::move(log))
{
    returned_.reserve(32);
}

CaptureStream::~CaptureStream()
{
    thread_.stop();
    tearDown();
    ::close(wakeFd_);
}

void CaptureStream::setProperty(int property, double value)
{
    if (started_ || !std::isfinite(value))
        return;
    switch (property) {
    case CapPropFrameWidth:
        if (value >= 1 && value <= 65535)
            width_ = static_cast<uint32_t>(value);
        break;
    case CapPropFrameHeight:
        if (value >= 1 && value <= 65535)
            height_ = static_cast<uint32_t>(value);
        break;
    case CapPropFourcc:
        if (value >= 1 && value <= 4294967295.0)
            fourcc_ = static_cast<uint32_t>(value);
        break;
    case CapPropFps:
        if (value > 0 && value <= 1e6)
            framesPerSecond_ = value;
        break;
    default:
        break;
    }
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
    const RawFrame raw{format.fourcc,
                       static_cast<int>(format.width),
                       static_cast<int>(format.height),
                       format.bytesPerLine,
                       static_cast<const uint8_t*>(memory.address),
                       std::min<size_t>(taken.bytesUsed, memory.length)};
    bool used = false;
    try {
        used = use(raw);
    } catch (...) {
        giveBack(taken.index);
        throw;
    }
    giveBack(taken.index);
    return used ? FrameResult::Frame : FrameResult::NoNewFrame; // a damaged frame: the next one will do
}

void CaptureStream::giveBack(uint32_t index)
{
    {
        const std::lock_guard lock(mutex_);
        returned_.push_back(index);
    }
    wake();
}

ICaptureStream::FrameResult CaptureStream::takeFrame(cv::Mat& frame)
{
    bool direct = false;
    const FrameResult result = takeWith([&](const RawFrame& raw) {
        // Raw frames are checked before anything is written, so they convert straight
        // into the caller's buffer; a JPEG can fail half-way and goes through our own.
        direct = RawFrameBytes(raw.fourcc, raw.bytesPerLine, raw.height) > 0;
        return converter_.Convert(raw, direct ? frame : converted_);
    });
    if (result == FrameResult::Frame && !direct)
        std::swap(frame, converted_);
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

std::optional<Device::PixelFormat> CaptureStream::format()
{
    const std::lock_guard lock(mutex_);
    return format_;
}

void CaptureStream::wake()
{
    const uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
}

void CaptureStream::finish(StreamEnd why)
{
    {
        const std::lock_guard lock(mutex_);
        end_ = std::move(why);
    }
    // After the reason: whoever sees the end can read why.
    kept_.close();
    announce();
}

void CaptureStream::fail(const std::string& what)
{
    const int error = errno;
    if (deviceGone(error))
        finish({true, std::strerror(error)});
    else
        finish({false, what + ": " + std::strerror(error)});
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

bool CaptureStream::setUp()
{
    const std::vector<uint32_t> offered = device_->pixelFormats();
    const auto current = device_->currentFormat();
    uint32_t code = fourcc_ ? resolveCode(fourcc_, offered) : 0;
    if (!code)
        code = current ? current->fourcc : (offered.empty() ? 0 : offered.front());
    const uint32_t width = width_ ? width_ : (current ? current->width : 640);
    const uint32_t height = height_ ? height_ : (current ? current->height : 480);

    const auto set = device_->setFormat(code, width, height);
    if (!set) {
        fail("the format " + sizeText(code, width, height) + " cannot be set");
        return false;
    }
    if (pixelFormatText(set->fourcc) != pixelFormatText(code) || set->width != width || set->height != height) {
        if (log_)
            log_("Camera: " + device_->path() + ": asked for " + sizeText(code, width, height) +
                 ", the camera delivers " + sizeText(set->fourcc, set->width, set->height) + ".");
    }
    // The rate after the format: setting the format resets the device's rate.
    std::optional<double> rate;
    if (framesPerSecond_ > 0) {
        rate = device_->setFrameRate(framesPerSecond_);
        if (!rate) {
            if (log_)
                log_("Camera: " + device_->path() + ": the frame rate " + rateText(framesPerSecond_) +
                     " cannot be set: " + std::strerror(errno) + ".");
            rate = device_->frameRate();
        } else if (std::abs(*rate - framesPerSecond_) > 0.01 && log_) {
            log_("Camera: " + device_->path() + ": asked for " + rateText(framesPerSecond_) +
                 ", the camera runs at " + rateText(*rate) + ".");
        }
    } else {
        rate = device_->frameRate();
    }
    {
        const std::lock_guard lock(mutex_);
        frameRate_ = rate;
    }
    if (!CanConvertToBgr(set->fourcc)) {
        finish({false, "frames in " + pixelFormatText(set->fourcc) + " cannot be shown; choose another format"});
        return false;
    }
    const int count = device_->requestBuffers(kBufferCount);
    if (count < 0) {
        fail("no capture buffers");
        return false;
    }
    if (count == 0) {
        finish({false, "no capture buffers: none granted"});
        return false;
    }
    for (uint32_t index = 0; index < static_cast<uint32_t>(count); ++index) {
        const auto place = device_->queryBuffer(index);
        void* address = place ? device_->map(*place) : nullptr;
        if (!address) {
            fail("capture buffer cannot be mapped");
            return false;
        }
        mappings_.push_back({address, place->length});
    }
    {
        const std::lock_guard lock(mutex_);
        format_ = *set;
    }
    for (uint32_t index = 0; index < mappings_.size(); ++index) {
        if (!device_->queueBuffer(index)) {
            fail("capture buffer cannot be queued");
            return false;
        }
    }
    if (!device_->streamOn()) {
        fail("streaming does not start");
        return false;
    }
    return true;
}

void CaptureStream::run(std::stop_token stop)
{
    if (!setUp())
        return;
    for (;;) {
        requeueReturned();
        if (stop.stop_requested() || kept_.closed())
            return;
        const auto ready = device_->wait(POLLIN, wakeFd_, -1);
        if (!ready) {
            fail("waiting for frames failed");
            return;
        }
        if (ready->wake & POLLIN) {
            uint64_t count = 0;
            [[maybe_unused]] const auto drained = ::read(wakeFd_, &count, sizeof count);
        }
        if (ready->device & POLLIN) {
            receive();
        } else if (ready->device & (POLLERR | POLLHUP | POLLNVAL)) {
            // Unplugged, or the driver stopped the stream: a query tells which.
            if (device_->currentFormat())
                finish({false, "the driver stopped the stream"});
            else
                fail("the driver stopped the stream");
            return;
        }
    }
}

void CaptureStream::receive()
{
    // Oldest first: each newer usable frame replaces the kept one, which goes back at once.
    for (;;) {
        // Frames taken meanwhile go back first, so the driver is never short of buffers.
        requeueReturned();
        const auto done = device_->dequeueBuffer();
        if (!done) {
            if (errno == EAGAIN || errno == EIO)
                return;
            fail("frames cannot be read");
            return;
        }
        const size_t needed = format_ ? RawFrameBytes(format_->fourcc, format_->bytesPerLine,
                                                      static_cast<int>(format_->height))
                                      : 0;
        const bool usable = done->index < mappings_.size() && !(done->flags & V4L2_BUF_FLAG_ERROR) &&
                            done->bytesUsed > 0 && done->bytesUsed >= needed;
        std::optional<uint32_t> release;
        if (!usable) {
            release = done->index;
        } else {
            Device::DoneBuffer incoming = *done;
            if (kept_.put(incoming))
                release = incoming.index; // the frame it replaced, never taken
            announce();
        }
        if (release && !device_->queueBuffer(*release)) {
            fail("frames cannot be read");
            return;
        }
    }
}

void CaptureStream::requeueReturned()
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
        if (!device_->queueBuffer(indices[i])) {
            fail("frames cannot be read");
            return;
        }
    }
}

void CaptureStream::tearDown()
{
    // STREAMOFF, unmap, free the buffers, close: every step even after an unplug,
    // when the ioctls fail but the maps and the descriptor must still go.
    if (!mappings_.empty()) {
        device_->streamOff();
        for (const Mapping& mapping : mappings_)
            device_->unmap(mapping.address, mapping.length);
        mappings_.clear();
        device_->requestBuffers(0);
    }
    device_.reset();
}

} // namespace lensorva::v4l2
