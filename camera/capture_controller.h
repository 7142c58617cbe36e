// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "camera/capture_control.h"
#include "camera/stream_report.h"
#include "platform/capture_stream.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <string>

class QPushButton;

namespace lensorva {

class FrameLoop;
class ICameraBackend;
class ICameraChoice;
class ILogSink;

// Starting and stopping capture: the open stream, the frame loop on it, and the
// Start and Stop buttons' enabled states.
class CaptureController : public QObject, public ICaptureControl {
    Q_OBJECT
public:
    // Starts what `choice` says, at the rate of `rates` (none: the device's own); a camera
    // that cannot be opened is cleared from `choice`. `stopButton` stops capture when clicked.
    CaptureController(ICameraBackend& backend, FrameLoop& frames, QPushButton& startButton, QPushButton& stopButton,
                      ILogSink& log, ICameraChoice& choice, const IChosenFrameRate* rates = nullptr,
                      QObject* parent = nullptr);
    // The frame work ends before its stream, the stream before the device goes.
    ~CaptureController() override;

    // Opens the chosen camera with the chosen format and runs the frame loop on it;
    // an open stream is stopped first. Says what is missing or failed.
    void Start() override;
    // Ends the frame loop and releases the stream; nothing happens without one.
    void Stop() override;
    // The stream ended by itself: logs which camera and why, then stops.
    void StreamEnded(const std::optional<StreamEnd>& end);
    // What the running stream met, on each tick of the frame loop: logs its restarts,
    // and the frames it dropped as damaged at most once per 10 s.
    void StreamChecked(uint64_t damagedFrames, const std::vector<StreamNotice>& notices);

    bool Capturing() const override { return FCapture != nullptr; }
    // The open stream; null while capture is stopped.
    ICaptureStream* Capture() const { return FCapture.get(); }
    // For tests and benchmarks: runs the frame work on `stream` in place of the open
    // one; the frame timer is left as it is.
    void ReplaceStream(std::unique_ptr<ICaptureStream> stream);

signals:
    // Capture started with the choice: the choice is worth remembering.
    void Started();
    // Camera `cameraIndex` (`camera`) could not be opened, for the backend's `reason`.
    void StartFailed(int cameraIndex, const QString& camera, const std::string& reason);
    // The stream of `camera` ended by itself (`end` as the stream tells it).
    void Ended(const QString& camera, const std::optional<StreamEnd>& end);
    // The open stream is about to go (a stop, a restart with another format or camera,
    // a stream that ended): whoever reads its frames lets go now.
    void Stopping();

private:
    // Logs what the stream met and was not told yet, before it goes.
    void ReportStream();

    ICameraBackend& FBackend;
    FrameLoop& FFrames;
    QPushButton& btnStart;
    QPushButton& btnStop;
    ILogSink& FLog;
    ICameraChoice& FChoice;
    const IChosenFrameRate* FRates;
    std::unique_ptr<ICaptureStream> FCapture;
    QString FCapturedCamera; // the name of the camera FCapture streams from
    StreamReport FReport;
};

} // namespace lensorva
