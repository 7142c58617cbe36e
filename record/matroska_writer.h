// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/frame_tap.h"
#include "platform/unique_fd.h"
#include "record/recording_format.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace lensorva {

// Writes one Matroska file through FFmpeg's muxer and encoders: JPEG frames passed
// through untouched, raw ones encoded (H.264 or FFV1). Each frame is presented at its
// capture time relative to the first frame, in milliseconds. Clusters hold at most
// 1 s and go to the file as they close, synced about once a second, so that the file
// read after a crash holds every frame up to the last cluster. One thread uses it.
class MatroskaWriter {
public:
    MatroskaWriter();
    ~MatroskaWriter();
    MatroskaWriter(const MatroskaWriter&) = delete;
    MatroskaWriter& operator=(const MatroskaWriter&) = delete;

    // Starts the file on `file`, a new, empty file open for writing; false with the
    // reason in `error` (the file then holds nothing worth keeping).
    bool Open(platform::UniqueFd file, const RecordingFormat& format, std::string& error);
    // Adds a frame of the opened format; one of another format or size, or a damaged one
    // (a JPEG cut short, one that does not decode), is skipped (false, nothing written,
    // `error` empty). False with `error` on a write error.
    bool Write(const TappedFrame& frame, std::string& error);
    // Flushes the encoder, writes the index and the duration and closes the file.
    bool Finish(std::string& error);

    uint64_t Frames() const { return FFrames; }
    // The bytes in the file so far.
    uint64_t Bytes() const { return FBytes; }
    // From the first frame's time to the end of the last frame's.
    double DurationSeconds() const;

    struct Context;

private:
    bool Fail(int code, const char* what, std::string& error);
    bool Encode(const TappedFrame& frame, int64_t pts, std::string& error);
    bool Drain(bool flushing, std::string& error);
    bool WritePacket(std::string& error);

    std::unique_ptr<Context> FContext;
    RecordingFormat FFormat;
    std::optional<std::chrono::steady_clock::time_point> FFirstCapture;
    int64_t FLastPts = -1;
    int64_t FFrameMs = 33;
    uint64_t FFrames = 0;
    uint64_t FBytes = 0;
    bool FFinished = false;
};

} // namespace lensorva
