// SPDX-License-Identifier: GPL-3.0-or-later
// The recording commands of requests: START_RECORDING, STOP_RECORDING, RECORDING_STATUS.
#include "ipc/remote_record.h"

#include "ipc/remote_control.h"
#include "platform/json_build.h"
#include "platform/json_writer.h"
#include "platform/log_sink.h"

#include <QStringList>

namespace lensorva {

namespace {

// The key of each reply's "OK: …" or "Error: …" text.
const QString kStatus = QStringLiteral("Status");
// The key of the object that describes the recording.
const QString kRecording = QStringLiteral("Recording");

// A text member of the request, from the flat list of members (its last occurrence);
// nullopt when absent.
std::optional<QString> TextMember(const RemoteCommandContext& context, const QString& name)
{
    // Keys match without regard to case. `found` is overwritten on each match, so for
    // ["record_path":"a", "RECORD_PATH":"b"] the result is "b".
    std::optional<QString> found;
    for (const TJsonKeyValue& member : context.members)
        if (member[0].compare(name, Qt::CaseInsensitive) == 0)
            found = member[1];
    return found;
}

// A member that must be one of `allowed`; the error status when it is another text.
bool OneOf(RemoteCommandContext& context, const std::optional<QString>& value, const char* name,
           const QStringList& allowed)
{
    // An absent member passes, which leaves the choice to the target's settings. The check against
    // `allowed` is case-sensitive: "H264" fails with "Error: record_codec must be copy, h264,
    // ffv1".
    if (!value || allowed.contains(*value))
        return true;
    context.response.AddPair(
        kStatus, QStringLiteral("Error: %1 must be %2").arg(QLatin1String(name), allowed.join(QStringLiteral(", "))));
    return false;
}

// Gives the running totals shared by STOP_RECORDING and by RECORDING_STATUS while a recording is
// active. The unsigned counters go through long long for JsonInteger.
TJsonValue Progress(const RemoteRecording& recording)
{
    TJsonValue object = JsonObject();
    AddMember(object, "path", JsonString(recording.path));
    AddMember(object, "frames", JsonInteger(static_cast<long long>(recording.frames)));
    AddMember(object, "dropped", JsonInteger(static_cast<long long>(recording.dropped)));
    AddMember(object, "duration_s", JsonNumber(recording.durationSeconds));
    AddMember(object, "bytes", JsonInteger(static_cast<long long>(recording.bytes)));
    return object;
}

void StartRecording(IRecordTarget& target, ILogSink& log, RemoteCommandContext& context)
{
    const std::optional<QString> codec = TextMember(context, QStringLiteral("record_codec"));
    const std::optional<QString> source = TextMember(context, QStringLiteral("record_source"));
    // Both checks run before the target is asked to do anything. The || stops at the first
    // failure, so when both members are invalid only the codec error is reported.
    if (!OneOf(context, codec, "record_codec",
               {QStringLiteral("copy"), QStringLiteral("h264"), QStringLiteral("ffv1")}) ||
        !OneOf(context, source, "record_source", {QStringLiteral("camera"), QStringLiteral("view")}))
        return;
    // record_path is not validated here; an absent one becomes an empty string, which the target
    // treats as a request for a new name.
    const RemoteRecording recording =
        target.StartRecording(TextMember(context, QStringLiteral("record_path")).value_or(QString()), codec, source);
    // A non-empty `error` marks failure. The reason goes both to the reply and to the log, and no
    // Recording object is added.
    if (!recording.error.isEmpty()) {
        context.response.AddPair(kStatus, QStringLiteral("Error: ") + recording.error);
        log.AddLog(QStringLiteral("Command START_RECORDING: ") + recording.error);
        return;
    }
    context.response.AddPair(kStatus, QStringLiteral("OK: Recording started"));
    // Reports the path, codec, size and rate as the target settled them, which may differ from
    // what the request left open.
    TJsonValue object = JsonObject();
    AddMember(object, "path", JsonString(recording.path));
    AddMember(object, "codec", JsonString(recording.codec));
    AddMember(object, "width", JsonInteger(recording.width));
    AddMember(object, "height", JsonInteger(recording.height));
    AddMember(object, "fps", JsonNumber(recording.fps));
    context.response.AddValue(kRecording, object);
}

void StopRecording(IRecordTarget& target, ILogSink& log, RemoteCommandContext& context)
{
    const RemoteRecording recording = target.StopRecording();
    // Same failure handling as START_RECORDING: the reason goes to the reply and the log, and no
    // Recording object is added.
    if (!recording.error.isEmpty()) {
        context.response.AddPair(kStatus, QStringLiteral("Error: ") + recording.error);
        log.AddLog(QStringLiteral("Command STOP_RECORDING: ") + recording.error);
        return;
    }
    context.response.AddPair(kStatus, QStringLiteral("OK: Recording stopped"));
    context.response.AddValue(kRecording, Progress(recording));
}

void RecordingStatus(IRecordTarget& target, RemoteCommandContext& context)
{
    // Status has no failure path; the answer is always OK and only the object's contents vary.
    const RemoteRecording recording = target.RecordingStatus();
    context.response.AddPair(kStatus, QStringLiteral("OK: Recording status"));
    TJsonValue object = JsonObject();
    AddMember(object, "active", JsonBool(recording.active));
    // The progress members are moved in after "active", giving one flat object {active, path,
    // frames, dropped, duration_s, bytes}. lastFailure is only reported while nothing runs.
    if (recording.active) {
        TJsonValue progress = Progress(recording);
        for (auto& member : progress.members)
            object.members.push_back(std::move(member));
    } else if (!recording.lastFailure.isEmpty()) {
        AddMember(object, "error", JsonString(recording.lastFailure));
    }
    context.response.AddValue(kRecording, object);
}

} // namespace

// Only the start and stop handlers capture `log`; both references must outlive `remote`'s use of
// these handlers.
void AddRecordCommands(RemoteControl& remote, IRecordTarget& target, ILogSink& log)
{
    remote.AddCommand(QStringLiteral("START_RECORDING"),
                      [&target, &log](RemoteCommandContext& context) { StartRecording(target, log, context); });
    remote.AddCommand(QStringLiteral("STOP_RECORDING"),
                      [&target, &log](RemoteCommandContext& context) { StopRecording(target, log, context); });
    remote.AddCommand(QStringLiteral("RECORDING_STATUS"),
                      [&target](RemoteCommandContext& context) { RecordingStatus(target, context); });
}

} // namespace lensorva
