#include "platform/simulated/simulated_stream.h"

#include "platform/simulated/simulated_config.h"
#include "platform/simulated/simulated_focus.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <sys/stat.h>

namespace lensorva::simulated {

void FillTestPattern(cv::Mat& frame, cv::Size size, unsigned long long frameNumber)
{
    frame.create(size, CV_8UC3);
    const auto red = static_cast<uchar>(frameNumber % 256);
    // Row y repeats row y - 256: only the first 256 rows are worked out pixel by pixel.
    const size_t rowBytes = static_cast<size_t>(size.width) * 3;
    for (int y = 0; y < size.height; ++y) {
        uchar* pixel = frame.ptr<uchar>(y);
        if (y >= 256) {
            std::memcpy(pixel, frame.ptr<uchar>(y - 256), rowBytes);
            continue;
        }
        const auto green = static_cast<uchar>(y);
        for (int x = 0; x < size.width; ++x, pixel += 3) {
            pixel[0] = static_cast<uchar>(x % 256);
            pixel[1] = green;
            pixel[2] = red;
        }
    }
}

Stream::Stream(StreamSource source, std::shared_ptr<FramePacer> pacer)
    : source_(std::move(source)), pacer_(std::move(pacer)), size_(source_.defaultSize), recovery_(source_.stall)
{
    checkedStamp_ = stampOfConfig();
}

Stream::~Stream()
{
    thread_.stop();
}

void Stream::configure(const StreamConfig& config)
{
    if (started_)
        return;
    configurations_.push_back(config);
    // A size the camera could not deliver is answered with the default one, like
    // a driver that settles on another size. Every format delivers BGR pictures.
    if (config.size) {
        const auto usable = [](int length) { return length >= 1 && length <= 16384; };
        size_.width = usable(config.size->width) ? config.size->width : source_.defaultSize.width;
        size_.height = usable(config.size->height) ? config.size->height : source_.defaultSize.height;
    }
    if (const auto rate = config.frameRate; rate && std::isfinite(*rate) && *rate > 0 && *rate <= 1000)
        source_.fps = *rate;
}

std::optional<double> Stream::frameRate()
{
    if (!started_)
        return std::nullopt;
    return source_.fps;
}

void Stream::setFrameReadyCallback(std::function<void()> callback)
{
    thread_.setFrameReadyCallback(std::move(callback));
}

void Stream::start()
{
    if (started_)
        return;
    started_ = true;
    firstFrameAt_ = pacer_->now();
    thread_.start();
}

ICaptureStream::FrameResult Stream::takeFrame(cv::Mat& frame, FrameStamp& stamp)
{
    return thread_.take(frame, stamp);
}

std::optional<StreamEnd> Stream::endReason()
{
    if (gone_)
        return StreamEnd{true, std::strerror(ENODEV)};
    const std::lock_guard lock(endMutex_);
    return end_;
}

bool Stream::waitOutStall(FramePacer::Clock::duration period)
{
    while (source_.stallAfter && framesSinceStart_ >= static_cast<unsigned long long>(*source_.stallAfter)) {
        const auto limit = recovery_.Rule().Limit(source_.fps, framesSinceStart_ == 0);
        if (!pacer_->waitUntil(pacer_->now() + limit))
            return false;
        if (!cameraStillPresent()) {
            gone_ = true;
            return false;
        }
        const std::string cause = NoFrameCause(limit);
        const auto pause = recovery_.Trouble(cause);
        if (!pause) {
            const std::lock_guard lock(endMutex_);
            end_ = StreamEnd{false, recovery_.GiveUpReason(cause)};
            return false;
        }
        if (!pacer_->waitUntil(pacer_->now() + *pause))
            return false;
        // Started again: frames come from now on.
        framesSinceStart_ = 0;
        firstFrameAt_ = pacer_->now() - period * static_cast<long long>(frameNumber_);
    }
    return true;
}

bool Stream::grab(cv::Mat& frame, FrameStamp& stamp)
{
    using namespace std::chrono;
    const auto period = FramePeriod(source_.fps);
    if (!waitOutStall(period))
        return false;
    auto deadline = firstFrameAt_ + period * static_cast<long long>(frameNumber_);
    // After a stall (a suspended process), go on from now instead of catching up in a burst.
    if (pacer_->now() > deadline + period) {
        firstFrameAt_ = pacer_->now() - period * static_cast<long long>(frameNumber_);
        deadline = firstFrameAt_ + period * static_cast<long long>(frameNumber_);
    }
    if (!pacer_->waitUntil(deadline))
        return false;
    if (!cameraStillPresent()) {
        gone_ = true;
        return false;
    }
    FillTestPattern(frame, size_, frameNumber_);
    if (source_.blurRadius)
        BlurForFocus(frame, source_.blurRadius(), blurred_);
    stamp = {deadline, frameNumber_};
    ++frameNumber_;
    ++framesSinceStart_;
    recovery_.FrameArrived();
    return true;
}

void Stream::interrupt()
{
    pacer_->interrupt();
}

Stream::FileStamp Stream::stampOfConfig() const
{
    struct stat info{};
    if (::stat(source_.configPath.c_str(), &info) != 0)
        return {};
    return {true, info.st_dev, info.st_ino, info.st_size,
            static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
}

bool Stream::cameraStillPresent()
{
    // Built-in files (Qt resources) never change.
    if (!present_ || source_.configPath.starts_with(':'))
        return present_;
    const FileStamp stamp = stampOfConfig();
    if (stamp == checkedStamp_)
        return true;
    checkedStamp_ = stamp;
    int seen = 0;
    try {
        for (const Camera& camera : loadConfig(source_.configPath).cameras)
            if (camera.name && *camera.name == source_.name)
                ++seen;
    } catch (const ConfigError&) {
        // An unreadable file lists no cameras, as everywhere else.
    }
    present_ = seen > source_.occurrence;
    return present_;
}

} // namespace lensorva::simulated
