// SPDX-License-Identifier: GPL-3.0-or-later
// The shown frame out of the window: saved into a file, copied to the clipboard.
#include "ipc/remote_frame.h"

#include "ipc/command_error.h"
#include "ipc/command_text.h"
#include "ipc/remote_control.h"
#include "ipc/remote_target.h"
#include "platform/json_writer.h"
#include "platform/log_sink.h"
#include "processing/image_file.h"
#include "processing/image_to_bitmap.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>

namespace lensorva {

namespace {

// The shared response key, built once during static initialization.
const QString kStatus = QStringLiteral("Status");

void CopyFrame(IRemoteTarget& target, ILogSink& log, TJsonResponse& response)
{
    log.AppendRawLog(QStringLiteral("Copy image to clipboard:"));
    const cv::Mat& frame = target.ShownFrame();
    // An empty Mat means no frame is shown; the command answers with an error status instead of
    // throwing, so later members of the request still run.
    if (frame.empty()) {
        response.AddPair(kStatus, QStringLiteral("Error: No frame captured to copy"));
        log.AddLog(QStringLiteral("Command COPY Failed: FFrame is null."));
        return;
    }
    QImage bitmap;
    // The Mat is converted into the QImage, which is then placed on the system clipboard.
    IplImageToBitmap(&bitmap, &frame);
    QGuiApplication::clipboard()->setImage(bitmap);
    response.AddPair(kStatus, QStringLiteral("OK: Image copied to clipboard"));
    log.AddLog(QStringLiteral("Command COPY: Frame copied to clipboard successfully."));
}

} // namespace

// The lambda captures target and log by reference, so both must outlive the commands registered on
// remote.
void AddFrameCommands(RemoteControl& remote, IRemoteTarget& target, ILogSink& log)
{
    remote.AddCommand(QStringLiteral("COPY"),
                      [&target, &log](RemoteCommandContext& context) { CopyFrame(target, log, context.response); });
}

void SaveShownFrame(IRemoteTarget& target, const QString& path, TJsonResponse& response)
{
    const cv::Mat& frame = target.ShownFrame();
    // A missing frame gives an error status, not an exception, so the rest of the request goes on.
    if (frame.empty()) {
        response.AddPair(kStatus, QStringLiteral("Error: Frame Capture failed"));
        return;
    }
    const QString folder = DirectoryPart(path);
    // When DirectoryPart returns an empty folder, the throw ends the whole request with an
    // exception status instead of a save status.
    if (folder.isEmpty())
        throw TCommandError(QStringLiteral("Unable to create directory"));
    QDir().mkpath(folder); // a failure shows in the write below
    // The file format follows the extension of path, and false from WriteFrameFile becomes the
    // error status.
    response.AddPair(kStatus, WriteFrameFile(frame, path) ? QStringLiteral("OK: Batch process completed")
                                                          : QStringLiteral("Error: Image save failed"));
}

} // namespace lensorva
