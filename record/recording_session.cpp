// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/recording_session.h"

#include "record/recording_file.h"

#include <QDir>
#include <QString>

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace lensorva {

RecordingSession::Started RecordingSession::Start(FrameTap& tap, const RecordingRequest& request,
                                                  std::function<void()> ended)
{
    // A rate that is NaN, infinite, zero or negative falls back to 30.
    const double fps = std::isfinite(request.fps) && request.fps > 0 ? request.fps : 30.0;
    // At most 1 s of frames wait; more would only hold memory for a writer that cannot keep up.
    const auto capacity = static_cast<size_t>(std::clamp(std::ceil(fps), 2.0, 240.0));
    // The queue holds about one second of frames: 29.97 fps gives 30 slots, 1 fps gives 2, and 500
    // fps gives 240. Subscribing before the wait means the first frame is not missed.
    std::shared_ptr<FrameTapQueue> queue = tap.Subscribe(capacity);
    std::string path = request.path;
    // A missing folder is created, so that the timestamped name can be created in it.
    if (path.empty()) {
        if (!request.folder.empty())
            QDir().mkpath(QString::fromStdString(request.folder));
        path = DefaultRecordingPath(request.folder, std::chrono::system_clock::now());
    }
    const auto cannot = [&path](const std::string& reason) {
        return Started{nullptr, "cannot record to " + path + ": " + reason};
    };

    TappedFrame first;
    const auto deadline = std::chrono::steady_clock::now() + request.firstFrameWait;
    for (;;) {
        // This pops without blocking. An empty queue waits only for the time left, so the whole
        // start waits at most firstFrameWait.
        const auto popped = queue->Pop(first);
        if (popped == FrameTapQueue::Popped::Frame)
            break;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // A closed queue means the stream ended; a wait that runs out means no frame came.
        if (popped == FrameTapQueue::Popped::Closed || left.count() <= 0 || !queue->WaitFor(left))
            return cannot(popped == FrameTapQueue::Popped::Closed ? "the stream ended" : "no frame from the camera");
    }

    RecordingFormat format;
    format.input = first.format;
    format.width = first.width;
    format.height = first.height;
    format.fps = fps;
    // The codec is chosen only now, because the first frame is what tells the pixel format.
    format.codec = request.codec.value_or(AutomaticCodec(first.format));
    // This is checked before any file is created, so a refused start leaves nothing on disk.
    if (format.codec == RecordCodec::Copy && !IsJpegFormat(first.format))
        return {nullptr, "codec copy needs an MJPG format"};

    std::string reason;
    std::optional<NewRecordingFile> file = CreateRecordingFile(path, reason);
    if (!file)
        return cannot(reason);
    // The file may have been created under a numbered name, so the error text and the session use
    // the name it actually got.
    path = file->path;
    auto writer = std::make_unique<MatroskaWriter>();
    if (!writer->Open(std::move(file->file), format, reason)) {
        // Nothing worth keeping went into it, and it is the one we just created.
        ::unlink(path.c_str());
        return cannot(reason);
    }
    std::unique_ptr<RecordingSession> session(
        new RecordingSession(std::move(queue), std::move(writer), path, format, std::move(ended)));
    // The thread gets a raw pointer; the session outlives it because Stop, which the destructor
    // also calls, joins it. The second function closes the queue, which is how Run learns of a
    // stop.
    if (!session->FThread.Start([raw = session.get(), frame = std::move(first)](
                                    std::stop_token stop) mutable { raw->Run(stop, std::move(frame)); },
                                [raw = session.get()] { raw->FQueue->Close(); })) {
        // Without a thread, the already created file is finished rather than removed.
        session->FWriter->Finish(reason);
        return cannot("no thread for the recording");
    }
    return {std::move(session), {}};
}

RecordingSession::RecordingSession(std::shared_ptr<FrameTapQueue> queue, std::unique_ptr<MatroskaWriter> writer,
                                   std::string path, RecordingFormat format, std::function<void()> ended)
    : FQueue(std::move(queue)), FWriter(std::move(writer)), FPath(std::move(path)), FFormat(format),
      FEndedCallback(std::move(ended))
{
}

RecordingSession::~RecordingSession()
{
    Stop();
}

void RecordingSession::Publish()
{
    // Each field is copied under one lock, so Stats on another thread never sees a mix of two
    // moments. The dropped count adds the queue's overflow to the frames the writer skipped.
    const std::lock_guard lock(FMutex);
    FStats.frames = FWriter->Frames();
    FStats.bytes = FWriter->Bytes();
    FStats.durationSeconds = FWriter->DurationSeconds();
    FStats.dropped = FQueue->Dropped() + FSkipped;
}

bool RecordingSession::Take(const TappedFrame& frame)
{
    std::string error;
    if (!FWriter->Write(frame, error)) {
        // A false result with no error text means the writer skipped this frame (another size or
        // format): it is counted and recording goes on. Any error text ends the recording.
        if (!error.empty()) {
            const std::lock_guard lock(FMutex);
            FFailure = error;
            return false;
        }
        ++FSkipped;
    }
    return true;
}

void RecordingSession::Finish()
{
    std::string error;
    const bool failed = !Failure().empty();
    // An earlier write failure keeps its reason; an error from finishing is recorded only when
    // nothing failed before.
    if (!FWriter->Finish(error) && !failed) {
        const std::lock_guard lock(FMutex);
        FFailure = error;
    }
    Publish();
}

void RecordingSession::Run(std::stop_token stop, TappedFrame first)
{
    // Named for top and for measuring: the encoder's own threads, started from here, inherit it.
    pthread_setname_np(pthread_self(), "lensorva-record");
    // The frame that decided the format is written first. If it fails, the loop never runs and the
    // file is finished at once.
    bool ok = Take(first);
    TappedFrame frame = std::move(first);
    bool streamEnded = false;
    // A stop (which closes the queue) still writes what waits in it.
    while (ok) {
        const auto popped = FQueue->Pop(frame);
        if (popped == FrameTapQueue::Popped::Frame) {
            ok = Take(frame);
            Publish();
            continue;
        }
        if (popped == FrameTapQueue::Popped::Closed) {
            // Closed without a stop request means the stream itself ended. After Stop, the close
            // is an ordinary stop and no callback follows.
            streamEnded = !stop.stop_requested();
            break;
        }
        // This blocks until a frame arrives, the queue closes or a stop is requested.
        FQueue->Wait(stop);
    }
    Finish();
    // Only an end by itself calls back; a Stop from the owner does not.
    if (!ok || streamEnded) {
        FEnded = true;
        if (FEndedCallback)
            FEndedCallback();
    }
}

std::string RecordingSession::Stop()
{
    // FFinished makes Stop idempotent: a second call, or the destructor after Stop, only returns
    // the failure.
    if (!FFinished) {
        FFinished = true;
        FThread.Stop();
    }
    return Failure();
}

RecordingStats RecordingSession::Stats() const
{
    const std::lock_guard lock(FMutex);
    return FStats;
}

std::string RecordingSession::Failure() const
{
    const std::lock_guard lock(FMutex);
    return FFailure;
}

} // namespace lensorva
