// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera/stream_report.h"

#include "platform/log_sink.h"

#include <algorithm>

namespace lensorva {

QString DamagedFramesLogLine(const QString& cameraName, uint64_t count)
{
    return QStringLiteral("Camera %1: %2 damaged frames dropped in the last 10 s").arg(cameraName).arg(count);
}

QString StreamNoticeLogLine(const QString& cameraName, const StreamNotice& notice)
{
    if (notice.kind == StreamNotice::Kind::RunsAgain)
        return QStringLiteral("Camera: %1: the stream runs again").arg(cameraName);
    return QStringLiteral("Camera: %1: %2; restarting the stream (%3 of %4)")
        .arg(cameraName, QString::fromStdString(notice.cause))
        .arg(notice.attempt)
        .arg(notice.attempts);
}

StreamReport::StreamReport(ILogSink& log, std::function<Clock::time_point()> now) : FLog(log), FNow(std::move(now)) { }

void StreamReport::Begin(const QString& cameraName)
{
    FCameraName = cameraName;
    FReported = 0;
    FLatest = 0;
    FWindowOpened.reset();
}

void StreamReport::Update(uint64_t damagedFrames, const std::vector<StreamNotice>& notices)
{
    for (const StreamNotice& notice : notices)
        FLog.AddLog(StreamNoticeLogLine(FCameraName, notice));
    // damagedFrames is the stream's running total. Taking the maximum keeps FLatest from going
    // back, so FLatest - FReported never wraps, since FReported is only ever set to FLatest.
    FLatest = std::max(FLatest, damagedFrames);
    const Clock::time_point now = FNow();
    // The window opens on the first tick that sees unreported frames. For example, totals of 3 at
    // t=0 and 7 at t=10 s give one line of 7, written at t=10 s.
    if (!FWindowOpened && FLatest > FReported)
        FWindowOpened = now;
    if (FWindowOpened && now - *FWindowOpened >= Window)
        ReportDamaged();
}

void StreamReport::Finish()
{
    // A capture that met no new damaged frames logs nothing when it ends.
    if (FLatest > FReported)
        ReportDamaged();
    FWindowOpened.reset();
}

void StreamReport::ReportDamaged()
{
    FLog.AddLog(DamagedFramesLogLine(FCameraName, FLatest - FReported));
    // The next line then counts only frames dropped after this one.
    FReported = FLatest;
    FWindowOpened.reset();
}

} // namespace lensorva
