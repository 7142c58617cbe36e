// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/record_target.h"

#include "record/recording_controller.h"

namespace lensorva {

namespace {

// The outcome does not say whether a recording is running, so each caller passes that as `active`.
RemoteRecording Remote(const RecordingOutcome& outcome, bool active)
{
    RemoteRecording recording;
    recording.error = outcome.error;
    recording.active = active;
    recording.path = outcome.path;
    recording.codec = QString::fromStdString(RecordCodecName(outcome.format.codec));
    recording.width = outcome.format.width;
    recording.height = outcome.format.height;
    recording.fps = outcome.format.fps;
    recording.frames = outcome.stats.frames;
    recording.dropped = outcome.stats.dropped;
    recording.durationSeconds = outcome.stats.durationSeconds;
    recording.bytes = outcome.stats.bytes;
    return recording;
}

} // namespace

RemoteRecording WindowRecordTarget::StartRecording(const QString& path, const std::optional<QString>& codec,
                                                   const std::optional<QString>& source)
{
    RecordingChoice choice;
    choice.path = path;
    if (codec)
        choice.codec = RecordCodecOfName(codec->toStdString());
    choice.source = source;
    const RecordingOutcome outcome = FRecording.Start(choice);
    // A start counts as active exactly when the controller returned no error text.
    return Remote(outcome, outcome.error.isEmpty());
}

RemoteRecording WindowRecordTarget::StopRecording()
{
    // A stop always reports inactive, carrying the stopped recording's final path, format and
    // counts.
    return Remote(FRecording.Stop(), false);
}

RemoteRecording WindowRecordTarget::RecordingStatus()
{
    // A status is present only while recording; otherwise the reply keeps its default fields and
    // adds only the last failure.
    if (const std::optional<RecordingOutcome> status = FRecording.Status())
        return Remote(*status, true);
    RemoteRecording idle;
    idle.lastFailure = FRecording.LastFailure();
    return idle;
}

} // namespace lensorva
