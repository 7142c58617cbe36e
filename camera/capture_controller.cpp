// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera/capture_controller.h"

#include "camera/camera_choice.h"
#include "camera/capture_end.h"
#include "camera/capture_request.h"
#include "camera/format_item.h"
#include "platform/camera_backend.h"
#include "platform/capture_stream.h"
#include "platform/log_sink.h"
#include "processing/frame_loop.h"

#include <QPushButton>

namespace lensorva {

CaptureController::CaptureController(ICameraBackend& backend, FrameLoop& frames, QPushButton& startButton,
                                     QPushButton& stopButton, ILogSink& log, ICameraChoice& choice,
                                     const IChosenFrameRate* rates, QObject* parent)
    : QObject(parent), FBackend(backend), FFrames(frames), btnStart(startButton), btnStop(stopButton), FLog(log),
      FChoice(choice), FRates(rates), FReport(log)
{
    setObjectName(QStringLiteral("CaptureController"));
    connect(&btnStop, &QPushButton::clicked, this, &CaptureController::Stop);
}

CaptureController::~CaptureController()
{
    FFrames.StopWork();
}

void CaptureController::Start()
{
    const std::optional<QString> chosen = FChoice.ChosenFormat();
    if (!chosen) {
        FLog.ShowMessage(tr("請先從列表中選擇一個解析度"));
        return;
    }
    const ParsedFormat format = ParseFormatItem(*chosen);

    // An open stream holds the device the new one may need: stop it first.
    if (FCapture)
        Stop();

    FCapture = FBackend.OpenCapture(FChoice.SelectedCamera());
    if (!FCapture) {
        // Both choices are cleared; the log says which camera and why.
        const QString reason = QString::fromStdString(FBackend.OpenFailure());
        FLog.AddLog(QStringLiteral("Cannot start camera: ") + FChoice.SelectedCameraName() +
                    (reason.isEmpty() ? QString() : QStringLiteral(" (") + reason + QStringLiteral(")")));
        emit StartFailed(FChoice.SelectedCamera(), FChoice.SelectedCameraName(), FBackend.OpenFailure());
        FChoice.ClearChoice();
        FFrames.End(); // the loop does not run
        return;
    }
    FCapture->Configure(CaptureConfigOf(format, FRates ? FRates->ChosenRate() : std::nullopt));
    FCapturedCamera = FChoice.SelectedCameraName(); // the list may have lost it by the time the stream ends
    FReport.Begin(FCapturedCamera);
    FFrames.StartWork(*FCapture); // listens for frames before the stream has any
    FCapture->Start();
    FFrames.Begin();
    btnStart.setEnabled(false);
    btnStop.setEnabled(true);
    emit Started();
}

void CaptureController::Stop()
{
    if (FCapture)
        emit Stopping();
    FFrames.End();
    ReportStream();
    // Destroying the stream ends its capture thread, then releases the device.
    FCapture.reset();
    btnStart.setEnabled(true);
    btnStop.setEnabled(false);
}

void CaptureController::StreamEnded(const std::optional<StreamEnd>& end)
{
    // What led to the end comes before it.
    ReportStream();
    FLog.AddLog(CaptureEndLogLine(FCapturedCamera, end));
    Stop();
    emit Ended(FCapturedCamera, end);
}

void CaptureController::StreamChecked(uint64_t damagedFrames, const std::vector<StreamNotice>& notices)
{
    FReport.Update(damagedFrames, notices);
}

void CaptureController::ReportStream()
{
    if (!FCapture)
        return;
    FReport.Update(FCapture->DamagedFrames(), FCapture->TakeNotices());
    FReport.Finish();
}

void CaptureController::ReplaceStream(std::unique_ptr<ICaptureStream> stream)
{
    if (FCapture)
        emit Stopping();
    FFrames.StopWork();
    ReportStream();
    FCapture = std::move(stream);
    FReport.Begin(FChoice.SelectedCameraName());
    if (FCapture)
        FFrames.StartWork(*FCapture);
}

} // namespace lensorva
