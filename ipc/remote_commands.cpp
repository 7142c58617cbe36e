// The request's other commands: waits, saving and copying the frame, control values files, reset.
#include "ipc/remote_control.h"

#include "ipc/command_error.h"
#include "ipc/command_text.h"
#include "ipc/frame_output.h"
#include "ipc/remote_target.h"
#include "ipc/tick_stopwatch.h"
#include "ipc/value_conversion.h"
#include "platform/log_sink.h"
#include "platform/tick_count.h"
#include "processing/image_to_bitmap.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QThread>

#include <cmath>
#include <limits>

namespace lensorva {

namespace {

const QString kStatus = QStringLiteral("Status");

// The wait in whole milliseconds (halves to even); 0 for none.
uint64_t DelayMilliseconds(double seconds)
{
    const double milliseconds = std::nearbyint(seconds * 1000.0);
    if (milliseconds >= 0x1p64)
        return std::numeric_limits<uint64_t>::max();
    return milliseconds <= 0 ? 0 : static_cast<uint64_t>(milliseconds);
}

} // namespace

void RemoteControl::RunRemainingCommands(const TJsonValue& Req, const TJsonArrayResult& list, TJsonResponse& Res)
{
    FLog.AppendRawLog(QStringLiteral("process remaining command"));
    QString savePath;
    // The file of the control values commands, wherever it stands in the request.
    QString profilePath;
    for (const auto& [key, value] : list) {
        if (SameText(key, QStringLiteral("profile_path")) && !value.isEmpty()) {
            profilePath = value;
            break;
        }
    }
    for (const auto& [key, value] : list) {
        if (SameText(key, QStringLiteral("delay_seconds")))
            Wait(DelayMilliseconds(StrToFloat(value)));
        if (SameText(key, QStringLiteral("save_path")) && !value.isEmpty())
            savePath = value;
        if (SameText(key, QStringLiteral("save file")) && SameText(value, QStringLiteral("true"))) {
            SaveFrame(savePath, Res);
            FLog.AppendRawLog(QStringLiteral("save file:") + value);
        }
        if (SameText(key, QStringLiteral("command")))
            RunCommand(value, profilePath, Req, Res);
    }
}

void RemoteControl::RunCommand(const QString& name, const QString& profilePath, const TJsonValue& Req,
                               TJsonResponse& Res)
{
    if (name == QLatin1String("COPY")) {
        CopyFrame(Res);
    } else if (name == QLatin1String("SAVE_PROFILE")) {
        QString error;
        Res.AddPair(kStatus, FTarget.SaveControlValues(profilePath, error) ? QStringLiteral("OK: Control values saved")
                                                                          : QStringLiteral("Error: ") + error);
    } else if (name == QLatin1String("LOAD_PROFILE")) {
        QString error;
        Res.AddPair(kStatus, FTarget.LoadControlValues(profilePath, error) ? QStringLiteral("OK: Control values loaded")
                                                                          : QStringLiteral("Error: ") + error);
    } else if (name == QLatin1String("RESET_DEFAULT")) {
        FTarget.ResetToDefaults();
        Res.AddPair(kStatus, QStringLiteral("OK: Camera values reset to hardware defaults"));
    } else if (const auto command = FCommands.find(name); command != FCommands.end()) {
        RemoteCommandContext context{Req, Res, [this](uint64_t milliseconds) { Wait(milliseconds); }};
        command->second(context);
    } else {
        // A misspelt command must not read as done.
        Res.AddPair(kStatus, QStringLiteral("Error: unknown command ") + name);
    }
}

void RemoteControl::Wait(uint64_t milliseconds)
{
    TTickStopwatch stopwatch(GetTickCount());
    const auto clientGone = [this] { return FPipeServer && FPipeServer->ClientHungUp(); };
    while (!FStopped && !clientGone() && stopwatch.Elapsed(GetTickCount()) < milliseconds) {
        QThread::msleep(1);
        QCoreApplication::processEvents();
    }
}

void RemoteControl::SaveFrame(const QString& path, TJsonResponse& Res)
{
    const cv::Mat& frame = FTarget.ShownFrame();
    if (frame.empty()) {
        Res.AddPair(kStatus, QStringLiteral("Error: Frame Capture failed"));
        return;
    }
    const QString folder = DirectoryPart(path);
    if (folder.isEmpty())
        throw TCommandError(QStringLiteral("Unable to create directory"));
    QDir().mkpath(folder); // a failure shows in the write below
    Res.AddPair(kStatus, WriteFrameFile(frame, path) ? QStringLiteral("OK: Batch process completed")
                                                      : QStringLiteral("Error: Image save failed"));
}

void RemoteControl::CopyFrame(TJsonResponse& Res)
{
    FLog.AppendRawLog(QStringLiteral("Copy image to clipboard:"));
    const cv::Mat& frame = FTarget.ShownFrame();
    if (frame.empty()) {
        Res.AddPair(kStatus, QStringLiteral("Error: No frame captured to copy"));
        FLog.AddLog(QStringLiteral("Command COPY Failed: FFrame is null."));
        return;
    }
    QImage bitmap;
    IplImageToBitmap(&bitmap, &frame);
    QGuiApplication::clipboard()->setImage(bitmap);
    Res.AddPair(kStatus, QStringLiteral("OK: Image copied to clipboard"));
    FLog.AddLog(QStringLiteral("Command COPY: Frame copied to clipboard successfully."));
}

} // namespace lensorva
