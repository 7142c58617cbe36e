// The frame loop's GUI end: swap in what the frame worker finished, size the
// view, update the status; the no-frame path; the menu's modes.
#include "app/Unit1.h"

#include "app/status_bar.h"
#include "camera/camera_combo_box.h"
#include "camera/capture_end.h"
#include "platform/capture_stream.h"
#include "platform/tick_count.h"
#include "processing/frame_error.h"
#include "processing/frame_worker.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

#include <typeinfo>

namespace lensorva {

void TForm1::ConnectFrameTimer()
{
    // Frames wake the window when they are finished (FrameReady); the timer's
    // enabled state says that capture runs, and its own ticks are only a safety net.
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    // A frame finished while the timer was off (the save dialog) is shown on restart.
    FTimer1Restarted = Timer1->bindableActive().addNotifier([this] {
        if (Timer1->isActive())
            QMetaObject::invokeMethod(this, [this] { FrameReady(); }, Qt::QueuedConnection);
    });
}

void TForm1::StartFrameWork()
{
    StopFrameWork();
    if (!FCapture)
        return;
    // Called on the worker thread; the queued call is dropped if the window goes first.
    auto wake = [this] { QMetaObject::invokeMethod(this, [this] { FrameReady(); }, Qt::QueuedConnection); };
    FFrameWorker = std::make_unique<FrameWorker>(*FCapture, std::move(wake), FlipMode, FilterMode);
    FFrameWorker->Start();
}

void TForm1::StopFrameWork()
{
    // The worker goes before its stream; the stream may still announce frames to no one.
    FFrameWorker.reset();
}

void TForm1::FrameReady()
{
    if (FFrameWorker)
        FFrameWorker->Notified();
    if (Timer1->isActive())
        Timer1Timer();
}

void TForm1::Timer1Timer()
{
    // No stream at all counts as a stream without frames.
    if (!FCapture || !FFrameWorker) {
        LogStreamMessages();
        FFrame.release();
        ShowNoFrame();
        return;
    }
    // Modes may also have been set without the menu; they apply from the next frame.
    FFrameWorker->SetModes(FlipMode, FilterMode);
    FrameWorker::Finished& taken = FFrameWorker->Taken();
    const FrameWorker::Outcome outcome = FFrameWorker->Take();
    if (outcome == FrameWorker::Outcome::None)
        return;
    LogStreamMessages();
    switch (outcome) {
    case FrameWorker::Outcome::None:
        return;
    case FrameWorker::Outcome::Ended:
        FFrame.release();
        ShowNoFrame();
        // A stream ends by itself only when its camera is gone or failed: say which and
        // why, and stop as the Stop button does, so the device is released at once.
        AddLog(CaptureEndLogLine(cbCamera->currentText(), FCapture->endReason()));
        btnStopClick(nullptr);
        return;
    case FrameWorker::Outcome::Error:
        // The frame stays the window's frame even when its filter failed.
        if (!taken.frame.empty())
            std::swap(FFrame, taken.frame);
        ReportTickError(taken.error);
        return;
    case FrameWorker::Outcome::Frame:
        break;
    }
    std::swap(FFrame, taken.frame);
    // Qt must not see an exception.
    try {
        ShowFrame(taken);
    } catch (const std::exception& error) {
        ReportTickError(OneLineError(error));
    } catch (...) {
        ReportTickError(QStringLiteral("unknown error"));
    }
}

void TForm1::LogStreamMessages()
{
    // What the stream met on its way (a format the camera changed, one it cannot show).
    while (auto message = FBackend->takeError())
        AddLog(QString::fromStdString(*message));
}

void TForm1::ShowFrame(FrameWorker::Finished& taken)
{
    Display().ShowPicture(taken, FFrame);
    if (const auto mean = FFrameTiming.AddFrame(GetTickCount()))
        StatusBar1->setPanelText(1, MeanIntervalText(*mean));
    FLastTickError.clear();
}

void TForm1::ShowNoFrame()
{
    StatusBar1->setPanelText(1, QString::number(GetTickCount()));
    Display().ShowNoPicture();
    Timer1->stop();
}

bool TForm1::Live() const
{
    return Timer1->isActive();
}

void TForm1::PauseLive()
{
    Timer1->stop();
}

void TForm1::ResumeLive()
{
    Timer1->start();
}

void TForm1::ReportTickError(const QString& message)
{
    if (message == FLastTickError)
        return;
    FLastTickError = message;
    AddLog(QStringLiteral("Frame processing error: ") + message);
}

void TForm1::Normal1Click(QObject* Sender)
{
    auto* item = qobject_cast<QAction*>(Sender);
    if (!item)
        throw std::bad_cast();
    item->setChecked(true);
    Image2->setDefaultAction(item);
    FlipMode = Tag(item);
    if (FFrameWorker)
        FFrameWorker->SetModes(FlipMode, FilterMode);
}

void TForm1::NormalColor1Click(QObject* Sender)
{
    auto* item = qobject_cast<QAction*>(Sender);
    if (!item)
        throw std::bad_cast();
    FilterMode = Tag(item);
    if (FFrameWorker)
        FFrameWorker->SetModes(FlipMode, FilterMode);
}

} // namespace lensorva
