// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/capture_stream.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace lensorva {

class ILogSink;

// "Camera <name>: 12 damaged frames dropped in the last 10 s".
QString DamagedFramesLogLine(const QString& cameraName, uint64_t count);
// "Camera: <name>: no frame for 2 s; restarting the stream (1 of 3)",
// "Camera: <name>: the stream runs again".
QString StreamNoticeLogLine(const QString& cameraName, const StreamNotice& notice);

// The log lines of what a running capture stream meets: its restarts at once, and the
// frames it drops as damaged in one line per burst, at most one line per 10 s: the
// first damaged frame opens a 10-s window whose count is logged when it closes (or
// when the capture ends).
class StreamReport {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds Window{10};

    explicit StreamReport(ILogSink& log, std::function<Clock::time_point()> now = Clock::now);

    // A new stream of camera `cameraName`: nothing of it reported yet.
    void Begin(const QString& cameraName);
    // What the stream says on a tick: its damaged frames so far and its notices.
    void Update(uint64_t damagedFrames, const std::vector<StreamNotice>& notices);
    // The capture ends: damaged frames not yet reported are reported now.
    void Finish();

private:
    void ReportDamaged();

    ILogSink& FLog;
    std::function<Clock::time_point()> FNow;
    QString FCameraName;
    uint64_t FReported = 0; // damaged frames already told
    uint64_t FLatest = 0;
    std::optional<Clock::time_point> FWindowOpened;
};

} // namespace lensorva
