// SPDX-License-Identifier: GPL-3.0-or-later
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
    // Red repeats every 256 frames, which is why EncodeJpeg keys pictures by the frame number mod
    // 256.
    const auto red = static_cast<uchar>(frameNumber % 256);
    // Row y repeats row y - 256: only the first 256 rows are worked out pixel by pixel.
    const size_t rowBytes = static_cast<size_t>(size.width) * 3;
    for (int y = 0; y < size.height; ++y) {
        uchar* pixel = frame.ptr<uchar>(y);
        if (y >= 256) {
            // Blue depends only on x and green is y mod 256, so each row from 256 on is a copy of
            // the row 256 above.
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
    : FSource(std::move(source)), FPacer(std::move(pacer)), FSize(FSource.defaultSize), FRecovery(FSource.stall)
{
    // Taking the stamp now means the first presence check reloads the file only if it changed
    // after construction.
    FCheckedStamp = StampOfConfig();
}

Stream::~Stream()
{
    // The capture thread is stopped here, before any member it reaches through Grab is destroyed.
    FThread.Stop();
}

void Stream::Configure(const StreamConfig& config)
{
    // Once started, a configuration is ignored and is not recorded in Configurations.
    if (FStarted)
        return;
    FConfigurations.push_back(config);
    if (config.format)
        FJpeg = IsJpegFormat(*config.format);
    // A size the camera could not deliver is answered with the default one, like
    // a driver that settles on another size. Every format delivers BGR pictures.
    if (config.size) {
        const auto usable = [](int length) { return length >= 1 && length <= 16384; };
        // Each side falls back on its own. With a default of 640x480, a request of 20000x720
        // becomes 640x720.
        FSize.width = usable(config.size->width) ? config.size->width : FSource.defaultSize.width;
        FSize.height = usable(config.size->height) ? config.size->height : FSource.defaultSize.height;
    }
    // A rate that is NaN, infinite, zero or above 1000 keeps the current fps.
    if (const auto rate = config.frameRate; rate && std::isfinite(*rate) && *rate > 0 && *rate <= 1000)
        FSource.fps = *rate;
}

std::optional<double> Stream::FrameRate()
{
    if (!FStarted)
        return std::nullopt;
    return FSource.fps;
}

void Stream::SetFrameReadyCallback(std::function<void()> callback)
{
    FThread.SetFrameReadyCallback(std::move(callback));
}

void Stream::Start()
{
    if (FStarted)
        return;
    FStarted = true;
    FFirstFrameAt = FPacer->Now();
    FThread.Start();
}

ICaptureStream::FrameResult Stream::TakeFrame(cv::Mat& frame, FrameStamp& stamp)
{
    return FThread.Take(frame, stamp);
}

std::optional<StreamEnd> Stream::EndReason()
{
    // FGone is atomic and read without the lock. FEnd, written by the grabbing thread, is guarded
    // by FEndMutex.
    if (FGone)
        return StreamEnd{true, std::strerror(ENODEV)};
    const std::lock_guard lock(FEndMutex);
    return FEnd;
}

bool Stream::WaitOutStall(FramePacer::Clock::duration period)
{
    // The stall begins once stallAfter frames have come since the last start; a stallAfter of 0
    // stalls before the first frame.
    while (FSource.stallAfter && FFramesSinceStart >= static_cast<unsigned long long>(*FSource.stallAfter)) {
        // `first` holds when no frame came since the start, so the longer firstFrame limit applies
        // then.
        const auto limit = FRecovery.Rule().Limit(FSource.fps, FFramesSinceStart == 0);
        // When the pacer's wait fails, the grab ends without setting an end reason.
        if (!FPacer->WaitUntil(FPacer->Now() + limit))
            return false;
        if (!CameraStillPresent()) {
            FGone = true;
            return false;
        }
        const std::string cause = NoFrameCause(limit);
        const auto pause = FRecovery.Trouble(cause);
        if (!pause) {
            const std::lock_guard lock(FEndMutex);
            // Restarts are spent: the reason is stored for EndReason and the stream ends.
            FEnd = StreamEnd{false, FRecovery.GiveUpReason(cause)};
            return false;
        }
        if (!FPacer->WaitUntil(FPacer->Now() + *pause))
            return false;
        // Started again: frames come from now on.
        FFramesSinceStart = 0;
        // The timeline is moved so that frame FFrameNumber is due now and the frames after it
        // follow one period apart.
        FFirstFrameAt = FPacer->Now() - period * static_cast<long long>(FFrameNumber);
    }
    return true;
}

bool Stream::Grab(cv::Mat& frame, FrameStamp& stamp)
{
    using namespace std::chrono;
    const auto period = FramePeriod(FSource.fps);
    if (!WaitOutStall(period))
        return false;
    auto deadline = FFirstFrameAt + period * static_cast<long long>(FFrameNumber);
    // After a stall (a suspended process), go on from now instead of catching up in a burst.
    if (FPacer->Now() > deadline + period) {
        FFirstFrameAt = FPacer->Now() - period * static_cast<long long>(FFrameNumber);
        deadline = FFirstFrameAt + period * static_cast<long long>(FFrameNumber);
    }
    if (!FPacer->WaitUntil(deadline))
        return false;
    if (!CameraStillPresent()) {
        FGone = true;
        return false;
    }
    FillTestPattern(frame, FSize, FFrameNumber);
    // The radius is read on every frame, so a Focus write shows in the next picture.
    const int radius = FSource.blurRadius ? FSource.blurRadius() : 0;
    if (radius > 0)
        BlurForFocus(frame, radius, FBlurred);
    if (FJpeg)
        EncodeJpeg(frame, FFrameNumber, radius);
    // The stamp is the planned deadline, not the moment the pattern was drawn.
    stamp = {deadline, FFrameNumber};
    ++FFrameNumber;
    ++FFramesSinceStart;
    // A frame after restarts resets the recovery's attempts and queues a notice that the stream
    // runs again.
    FRecovery.FrameArrived();
    return true;
}

void Stream::EncodeJpeg(const cv::Mat& frame, unsigned long long frameNumber, int radius)
{
    // A focus sweep makes many radii: beyond this, start the collection afresh.
    constexpr size_t kMostPictures = 1024;
    // The frame size cannot change after Start, so the radius and the frame number mod 256
    // identify the picture.
    const std::pair<int, int> key{radius, static_cast<int>(frameNumber % 256)};
    if (const auto found = FJpegPictures.find(key); found != FJpegPictures.end()) {
        FGrabbedJpeg = found->second;
        return;
    }
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    if (!FJpegEncoder.Encode(frame, 90, *bytes)) {
        // When encoding fails, no JPEG is lent for this frame.
        FGrabbedJpeg.reset();
        return;
    }
    if (FJpegPictures.size() >= kMostPictures)
        FJpegPictures.clear();
    FGrabbedJpeg = FJpegPictures.emplace(key, std::move(bytes)).first->second;
}

ICaptureStream::FrameResult Stream::TakeRawFrame(IRawFrameReader& reader)
{
    bool unread = false;
    const FrameResult result = FThread.TakeRaw(reader, unread);
    // A raw frame the reader left unread counts as damaged.
    if (unread)
        ++FDamaged;
    return result;
}

void Stream::Interrupt()
{
    FPacer->Interrupt();
}

Stream::FileStamp Stream::StampOfConfig() const
{
    struct stat info { };
    // A failing stat gives a stamp with `exists` false.
    if (::stat(FSource.configPath.c_str(), &info) != 0)
        return {};
    // Device, inode, size and nanosecond modification time together tell apart a file renamed over
    // the old one or rewritten within the same second.
    return {true, info.st_dev, info.st_ino, info.st_size,
            static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
}

bool Stream::CameraStillPresent()
{
    // Built-in files (Qt resources) never change.
    if (!FPresent || FSource.configPath.starts_with(':'))
        return FPresent;
    const FileStamp stamp = StampOfConfig();
    // An unchanged stamp means an unchanged file, so the file is not parsed on every frame.
    if (stamp == FCheckedStamp)
        return true;
    FCheckedStamp = stamp;
    int seen = 0;
    try {
        for (const Camera& camera : LoadConfig(FSource.configPath).cameras)
            if (camera.name && *camera.name == FSource.name)
                ++seen;
    } catch (const ConfigError&) {
        // An unreadable file lists no cameras, as everywhere else.
    }
    // The camera with occurrence 1, the second of its name, needs at least two cameras of that
    // name.
    FPresent = seen > FSource.occurrence;
    return FPresent;
}

} // namespace lensorva::simulated
