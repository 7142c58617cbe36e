// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/frame_tap.h"
#include "platform/owned_thread.h"
#include "record/matroska_writer.h"
#include "record/recording_format.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace lensorva {

// How far a recording has come.
struct RecordingStats {
    uint64_t frames = 0;  // in the file
    uint64_t dropped = 0; // captured while recording but not in the file (the writer fell behind, damaged)
    uint64_t bytes = 0;
    double durationSeconds = 0;
};

// What to record.
struct RecordingRequest {
    std::string path;                 // empty: a new name in `folder`
    std::string folder;               // where an unnamed recording goes (created when missing)
    std::optional<RecordCodec> codec; // none: pass-through for MJPG, else H.264
    double fps = 30.0;                // the stream's nominal rate
    // How long the start waits for the first frame, which tells the format.
    std::chrono::milliseconds firstFrameWait{2000};
};

// One recording: a thread of its own takes the frame tap's frames from a queue of at
// most 1 s of frames and writes them, so the view never waits for it; what finds the
// queue full is dropped from the recording and counted. The stream's end, a stop or a
// write error finishes the file (as far as it can still be written).
class RecordingSession {
public:
    // Subscribes to `tap`, waits for the first frame and creates the file; a session,
    // or why none started ("codec copy needs an MJPG format", "cannot record to <path>:
    // <reason>"). `ended` is called on the session's thread when it ends by itself
    // (the stream ended, a write error).
    struct Started {
        std::unique_ptr<RecordingSession> session;
        std::string error;
    };
    static Started Start(FrameTap& tap, const RecordingRequest& request, std::function<void()> ended);

    // Stops (as Stop) and joins the thread.
    ~RecordingSession();
    RecordingSession(const RecordingSession&) = delete;
    RecordingSession& operator=(const RecordingSession&) = delete;

    // Writes what waits in the queue, finishes the file and joins the thread. The
    // result's error is empty unless the file could not be finished.
    std::string Stop();

    const std::string& Path() const { return FPath; }
    const RecordingFormat& Format() const { return FFormat; }
    RecordingStats Stats() const;
    // Whether the session ended by itself, and why when that was a failure (a write
    // error: "File too large", ...; empty when the stream ended).
    bool Ended() const { return FEnded.load(); }
    std::string Failure() const;

private:
    RecordingSession(std::shared_ptr<FrameTapQueue> queue, std::unique_ptr<MatroskaWriter> writer, std::string path,
                     RecordingFormat format, std::function<void()> ended);
    void Run(std::stop_token stop, TappedFrame first);
    // Writes one frame; false after a write error.
    bool Take(const TappedFrame& frame);
    void Finish();
    void Publish();

    std::shared_ptr<FrameTapQueue> FQueue;
    std::unique_ptr<MatroskaWriter> FWriter; // the session's thread only, until it is joined
    std::string FPath;
    RecordingFormat FFormat;
    std::function<void()> FEndedCallback;
    mutable std::mutex FMutex;
    RecordingStats FStats; // as last published by the thread
    uint64_t FSkipped = 0; // the thread only: frames of another size or format
    std::string FFailure;
    std::atomic<bool> FEnded{false};
    bool FFinished = false;
    OwnedThread FThread; // last: joined before the rest goes
};

} // namespace lensorva
