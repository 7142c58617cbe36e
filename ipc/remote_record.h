// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace lensorva {

class ILogSink;
class RemoteControl;

// A recording as the socket reports it. `error` is empty when the command did what it
// was asked; otherwise it says why ("not capturing", "already recording", ...).
struct RemoteRecording {
    QString error;
    bool active = false;
    QString path;
    QString codec; // "copy", "h264", "ffv1"
    int width = 0;
    int height = 0;
    double fps = 0;
    uint64_t frames = 0;
    uint64_t dropped = 0;
    double durationSeconds = 0;
    uint64_t bytes = 0;
    // While none runs: why the last recording stopped by itself, if a write failed.
    QString lastFailure;
};

// What the recording commands act on.
class IRecordTarget {
public:
    virtual ~IRecordTarget() = default;
    // `path` empty: a new name in the recordings' folder; `codec` ("copy", "h264",
    // "ffv1") and `source` ("camera", "view") none: the settings'.
    virtual RemoteRecording StartRecording(const QString& path, const std::optional<QString>& codec,
                                           const std::optional<QString>& source) = 0;
    virtual RemoteRecording StopRecording() = 0;
    // `active` false while none runs.
    virtual RemoteRecording RecordingStatus() = 0;
};

// Adds START_RECORDING ("record_path", "record_codec", "record_source"), STOP_RECORDING
// and RECORDING_STATUS to `remote`; each answers a status and a "Recording" object.
void AddRecordCommands(RemoteControl& remote, IRecordTarget& target, ILogSink& log);

} // namespace lensorva
