// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ipc/remote_record.h"

namespace lensorva {

class RecordingController;

// The socket's recording commands, carried out by the recording controller.
class WindowRecordTarget final : public IRecordTarget {
public:
    explicit WindowRecordTarget(RecordingController& recording) : FRecording(recording) { }

    RemoteRecording StartRecording(const QString& path, const std::optional<QString>& codec,
                                   const std::optional<QString>& source) override;
    RemoteRecording StopRecording() override;
    RemoteRecording RecordingStatus() override;

private:
    RecordingController& FRecording;
};

} // namespace lensorva
