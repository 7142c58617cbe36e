// SPDX-License-Identifier: GPL-3.0-or-later
#include "processing/frame_loop.h"

#include "platform/camera_backend.h"
#include "platform/capture_stream.h"
#include "platform/log_sink.h"
#include "platform/status_panels.h"
#include "processing/frame_display.h"
#include "processing/frame_error.h"

#include <QTimer>

namespace lensorva {

FrameLoop::FrameLoop(QTimer& timer, ICameraBackend& backend, IFrameDisplay& display, IStatusPanels& status,
                     ILogSink& log, QObject* parent)
    : QObject(parent), Timer1(timer), FBackend(backend), FDisplay(display), FStatus(status), FLog(log)
{
    setObjectName(QStringLiteral("FrameLoop"));
    // Frames wake the loop when they are finished (FrameReady); the timer's enabled
    // state says that capture runs, and its own ticks are only a safety net.
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &FrameLoop::Tick);
    // A frame finished while the timer was off (the save dialog) is shown on restart.
    FTimer1Restarted = Timer1.bindableActive().addNotifier([this] {
        if (Timer1.isActive())
            QMetaObject::invokeMethod(
                this, [this] { FrameReady(); }, Qt::QueuedConnection);
    });
}

FrameLoop::~FrameLoop() = default;

void FrameLoop::StartWork(ICaptureStream& stream)
{
    StopWork();
    // Called on the worker thread; the queued call is dropped if the loop goes first.
    auto wake = [this] {
        QMetaObject::invokeMethod(
            this, [this] { FrameReady(); }, Qt::QueuedConnection);
    };
    FFrameWorker = std::make_unique<FrameWorker>(stream, std::move(wake), FFlipMode, FFilterMode);
    FStream = &stream;
    FFrameWorker->FollowAnalysis(FAnalysis);
    FFrameWorker->Start();
}

void FrameLoop::StopWork()
{
    // The worker goes before its stream; the stream may still announce frames to no one.
    FFrameWorker.reset();
    FStream = nullptr;
}

void FrameLoop::Begin()
{
    // Measuring begins at the first frame: the time until it comes is no frame interval.
    FFrameTiming.Restart();
    FLastTickError.clear();
    Timer1.start();
}

void FrameLoop::End()
{
    Timer1.stop();
    StopWork();
    ForgetFrame();
    // No stream, no rate: the figures come again with the frames of the next capture.
    FStatus.SetPanelText(1, QString());
    FStatus.SetFrameRateText({});
}

const cv::Mat& FrameLoop::Frame() const
{
    if (FFrame.empty() && FFrameRecipe.kind != FrameRecipe::Kind::None) {
        // A frame that cannot be made stays empty, as a frame that never came; the
        // callers include Qt's event handlers, which must not see an exception.
        try {
            MakeFrame(FFrameRecipe, FFramePicture, FFrame);
        } catch (...) {
            FFrame.release();
        }
        FFrameRecipe.kind = FrameRecipe::Kind::None;
        // Let go of the picture, so the frame work can write into it again unshared.
        FFramePicture = QImage();
    }
    return FFrame;
}

void FrameLoop::ForgetFrame()
{
    FFrame.release();
    FFrameRecipe.kind = FrameRecipe::Kind::None;
    FFramePicture = QImage();
}

void FrameLoop::FrameReady()
{
    if (FFrameWorker)
        FFrameWorker->Notified();
    if (Timer1.isActive())
        Tick();
}

void FrameLoop::Tick()
{
    // No stream at all counts as a stream without frames.
    if (!FStream || !FFrameWorker) {
        LogStreamMessages();
        ForgetFrame();
        ShowNoFrame();
        return;
    }
    // Modes may also have been set without the menu; they apply from the next frame.
    FFrameWorker->SetModes(FFlipMode, FFilterMode);
    FFrameWorker->SetViewZoom(FDisplay.ViewZoom());
    FrameWorker::Finished& taken = FFrameWorker->Taken();
    const FrameWorker::Outcome outcome = FFrameWorker->Take();
    // Also between frames: a stream that stalls says so while no frame comes.
    LogStreamMessages();
    CheckStream();
    switch (outcome) {
    case FrameWorker::Outcome::None:
        return;
    case FrameWorker::Outcome::Ended:
        ForgetFrame();
        ShowNoFrame();
        // A stream ends by itself only when its camera is gone or failed; the owner
        // says which and why and stops capture, so the device is released at once.
        emit StreamEnded(FStream->EndReason());
        return;
    case FrameWorker::Outcome::Error:
        // The frame stays the loop's frame even when its filter failed.
        if (!taken.frame.empty()) {
            FFrameRecipe.kind = FrameRecipe::Kind::None;
            FFramePicture = QImage();
            std::swap(FFrame, taken.frame);
        }
        ReportTickError(taken.error);
        return;
    case FrameWorker::Outcome::Frame:
        break;
    }
    std::swap(FFrame, taken.frame);
    std::swap(FFrameRecipe, taken.recipe);
    // Shared with the view only while the frame may still be made from it.
    FFramePicture = FFrameRecipe.kind == FrameRecipe::Kind::FromPicture ? taken.picture : QImage();
    // Qt must not see an exception.
    try {
        ShowFrame(taken);
    } catch (...) {
        ReportTickError(CurrentOneLineError());
    }
}

void FrameLoop::LogStreamMessages()
{
    // What the stream met on its way (a format the camera changed, one it cannot show).
    while (auto message = FBackend.TakeError())
        FLog.AddLog(QString::fromStdString(*message));
}

void FrameLoop::CheckStream()
{
    std::vector<StreamNotice> notices = FStream->TakeNotices();
    for (const StreamNotice& notice : notices) {
        if (notice.kind != StreamNotice::Kind::Restarting)
            continue;
        // The figures of a stream that stopped are no longer true; they come again with the frames.
        FFrameTiming.Restart();
        FStatus.SetPanelText(1, QString());
        FStatus.SetFrameRateText({});
    }
    emit StreamChecked(FStream->DamagedFrames(), notices);
}

void FrameLoop::ShowFrame(FrameWorker::Finished& taken)
{
    // The frame itself may be made only on request; its size comes with the picture.
    const cv::Size frameSize = FFrame.empty() ? taken.frameSize : FFrame.size();
    FDisplay.ShowPicture(taken.pictureWritten ? &taken.picture : nullptr, QSize(frameSize.width, frameSize.height));
    if (FFrameAnalysed && (taken.analysis.measured || taken.analysis.peakingWritten))
        FFrameAnalysed(taken.analysis);
    // A stream that cannot tell when its frames were captured: when they are shown.
    const CaptureClock::time_point captured = taken.stamp.captured.value_or(CaptureClock::now());
    if (const auto mean = FFrameTiming.AddFrame(captured, taken.stamp.sequence)) {
        FStatus.SetPanelText(1, MeanIntervalText(*mean));
        FStatus.SetFrameRateText(MeasuredRateText(*mean));
    }
    FLastTickError.clear();
}

void FrameLoop::ShowNoFrame()
{
    // Empty until frames come again: a number here would read as a frame interval.
    FStatus.SetPanelText(1, QString());
    FStatus.SetFrameRateText({});
    FDisplay.ShowNoPicture();
    Timer1.stop();
}

void FrameLoop::ReportTickError(const QString& message)
{
    if (message == FLastTickError)
        return;
    FLastTickError = message;
    FLog.AddLog(QStringLiteral("Frame processing error: ") + message);
}

bool FrameLoop::Live() const
{
    return Timer1.isActive();
}

void FrameLoop::PauseLive()
{
    Timer1.stop();
}

void FrameLoop::ResumeLive()
{
    Timer1.start();
}

void FrameLoop::SetFlipMode(Orientation mode)
{
    FFlipMode = mode;
    if (FFrameWorker)
        FFrameWorker->SetModes(FFlipMode, FFilterMode);
}

void FrameLoop::SetFilterMode(FilterKind mode)
{
    FFilterMode = mode;
    if (FFrameWorker)
        FFrameWorker->SetModes(FFlipMode, FFilterMode);
}

} // namespace lensorva
