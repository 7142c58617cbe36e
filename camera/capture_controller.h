#pragma once

#include "camera/stream_report.h"
#include "platform/capture_stream.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QPushButton;

namespace lensorva {

class FrameLoop;
class ICameraBackend;
class ILogSink;

// What starting capture asks of the camera and format lists and of the settings.
struct CaptureHooks {
    // The chosen camera: its position in the backend's list, and its name.
    std::function<int()> CameraIndex;
    std::function<QString()> CameraName;
    // The text of the chosen format item; nullopt when no format is chosen.
    std::function<std::optional<QString>()> ChosenFormat;
    // The frame rate to ask for; empty or nullopt: the device's own.
    std::function<std::optional<double>()> ChosenFrameRate;
    // A camera that cannot be opened leaves neither itself nor a format chosen.
    std::function<void()> ClearChoice;
    // Capture started: the choice is remembered.
    std::function<void()> SaveSettings;
};

// Starting and stopping capture: the open stream, the frame loop on it, and the
// Start and Stop buttons' enabled states.
class CaptureController : public QObject {
    Q_OBJECT
public:
    // `stopButton` stops capture when clicked.
    CaptureController(ICameraBackend& backend, FrameLoop& frames, QPushButton& startButton,
                      QPushButton& stopButton, ILogSink& log, CaptureHooks hooks, QObject* parent = nullptr);
    // The frame work ends before its stream, the stream before the device goes.
    ~CaptureController() override;

    // Opens the chosen camera with the chosen format and runs the frame loop on it;
    // an open stream is stopped first. Says what is missing or failed.
    void Start();
    // Ends the frame loop and releases the stream; nothing happens without one.
    void Stop();
    // The stream ended by itself: logs which camera and why, then stops.
    void StreamEnded(const std::optional<StreamEnd>& end);
    // What the running stream met, on each tick of the frame loop: logs its restarts,
    // and the frames it dropped as damaged at most once per 10 s.
    void StreamChecked(uint64_t damagedFrames, const std::vector<StreamNotice>& notices);

    bool Capturing() const { return FCapture != nullptr; }
    // The open stream; null while capture is stopped.
    ICaptureStream* Capture() const { return FCapture.get(); }
    // For tests and benchmarks: runs the frame work on `stream` in place of the open
    // one; the frame timer is left as it is.
    void ReplaceStream(std::unique_ptr<ICaptureStream> stream);

private:
    // Logs what the stream met and was not told yet, before it goes.
    void ReportStream();

    ICameraBackend& FBackend;
    FrameLoop& FFrames;
    QPushButton& btnStart;
    QPushButton& btnStop;
    ILogSink& FLog;
    CaptureHooks FHooks;
    std::unique_ptr<ICaptureStream> FCapture;
    QString FCapturedCamera; // the name of the camera FCapture streams from
    StreamReport FReport;
};

} // namespace lensorva
