// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/capture_stream.h"
#include "processing/frame_analysis.h"
#include "processing/frame_timing.h"
#include "processing/frame_worker.h"
#include "processing/image_process.h"
#include "processing/shown_frame.h"

#include <QObject>
#include <QProperty>
#include <QString>
#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace lensorva {

class ICameraBackend;
class IFrameDisplay;
class ILogSink;
class IStatusPanels;

// The live view: a frame worker on the capture stream, and the GUI end of each
// tick (swap in the finished frame, size the view, show the frame interval). The
// frame timer's active state says that the loop runs; finished frames wake it.
class FrameLoop : public QObject, public IShownFrame {
    Q_OBJECT
public:
    // `timer` is the frame timer.
    FrameLoop(QTimer& timer, ICameraBackend& backend, IFrameDisplay& display, IStatusPanels& status, ILogSink& log,
              QObject* parent = nullptr);
    ~FrameLoop() override;

    // Runs the frame work on `stream` (before the stream starts, so no frame is
    // missed); `stream` must outlive StopWork(). Stops the work, the stream stays.
    void StartWork(ICaptureStream& stream);
    void StopWork();
    // Capture started: the first interval is measured from now, and the loop runs.
    void Begin();
    // Capture stops: the loop, the work, the frame and the frame interval shown end.
    void End();

    // One tick: takes what the worker finished, or shows that no frame comes.
    void Tick();

    // The modes of the frames taken from now on.
    Orientation FlipMode() const { return FFlipMode; }
    FilterKind FilterMode() const { return FFilterMode; }
    void SetFlipMode(Orientation mode);
    void SetFilterMode(FilterKind mode);

    // What the frame work measures and marks besides the picture (kept across captures),
    // and who receives it on the GUI thread with each shown frame that carries some.
    FrameAnalysisSwitches& Analysis() { return FAnalysis; }
    void OnFrameAnalysed(std::function<void(FrameAnalysis&)> receiver) { FFrameAnalysed = std::move(receiver); }

    // The running frame work; null while there is none.
    FrameWorker* Worker() const { return FFrameWorker.get(); }
    // For tests: a frame as if the loop had shown it.
    void ReplaceFrameForTest(cv::Mat frame)
    {
        ForgetFrame();
        FFrame = std::move(frame);
    }

    // IShownFrame
    // Made on the first call after a frame whose BGR copy was left to its recipe.
    const cv::Mat& Frame() const override;
    bool Live() const override;
    void PauseLive() override;
    void ResumeLive() override;

signals:
    // The stream ended by itself (its camera is gone or failed); the frame is gone
    // and no picture is shown. Whoever owns capture says so and stops it.
    void StreamEnded(const std::optional<StreamEnd>& end);
    // On every tick while the work runs on a stream (before streamEnded): the frames
    // the stream dropped as damaged since it opened, and what it met since the last tick.
    void StreamChecked(uint64_t damagedFrames, const std::vector<StreamNotice>& notices);

private:
    void FrameReady();
    void ShowFrame(FrameWorker::Finished& taken);
    void ShowNoFrame();
    // No frame any more: neither the frame nor what it would be made from.
    void ForgetFrame();
    // Logs the lines the capture stream left in the backend's error channel.
    void LogStreamMessages();
    // Hands what the stream met to the owner; a restart makes the frame timing start anew.
    void CheckStream();
    // Logs an error of the frame work once while it repeats.
    void ReportTickError(const QString& message);

    QTimer& Timer1;
    ICameraBackend& FBackend;
    IFrameDisplay& FDisplay;
    IStatusPanels& FStatus;
    ILogSink& FLog;
    ICaptureStream* FStream = nullptr; // the stream the work runs on
    std::unique_ptr<FrameWorker> FFrameWorker;
    // The shown frame: FFrame, or when that is empty and the recipe says so, made on
    // request from the recipe and the shown picture (shared with the view until then).
    mutable cv::Mat FFrame;
    mutable FrameRecipe FFrameRecipe;
    mutable QImage FFramePicture;
    Orientation FFlipMode = FlipNone;
    FilterKind FFilterMode = FilterNormalColor;
    FrameTiming FFrameTiming;
    QString FLastTickError; // logged once while it repeats
    QPropertyNotifier FTimer1Restarted;
    FrameAnalysisSwitches FAnalysis; // outlives every worker
    std::function<void(FrameAnalysis&)> FFrameAnalysed;
};

} // namespace lensorva
