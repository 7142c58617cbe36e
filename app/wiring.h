// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "camera/camera_controller.h"
#include "processing/shown_frame.h"

#include <functional>
#include <memory>

class QMainWindow;
class QWidget;

namespace lensorva {

class AboutController;
class AutostartController;
class CameraListChoice;
class CaptureController;
class ControlPanelController;
struct FeatureLogs;
class FrameLoop;
class FrameRateController;
class FullScreenView;
class ICameraBackend;
class ILogSink;
class ImageModes;
class MeasurementsController;
class PresetController;
class RecordingController;
class RemoteControl;
class SnapshotController;
class TDialogScreenFit;
class StartStopKey;
class ViewController;
class ViewMessages;
class WindowRaiseTarget;
class WindowRecordTarget;
class WindowReadbackTarget;
class WindowRemoteTarget;
class WindowSession;
struct TForm1Components;
struct TForm1Options;

// The window's controllers, one per feature, made and wired to each other here and
// nowhere else: each gets the others it uses as narrow interfaces or by signals, so no
// controller reaches another through the window. A new feature is made and wired here.
class Wiring final : private IShownFrame, private ICameraSession {
public:
    // The controllers take the window's widgets; `clientArea` holds the frame-rate row;
    // `relayout` lays the window out again (after full screen).
    Wiring(QMainWindow& window, ILogSink& log, ICameraBackend& backend, const TForm1Options& options,
           const TForm1Components& widgets, QWidget& clientArea, std::function<void()> relayout);
    ~Wiring() override;
    Wiring(const Wiring&) = delete;
    Wiring& operator=(const Wiring&) = delete;

    CameraController& Camera() const { return *FCamera; }
    CaptureController& Capture() const { return *FCapture; }
    FrameLoop& Frames() const { return *FFrames; }
    ImageModes& ViewModes() const { return *FImageModes; }
    ControlPanelController& ControlPanel() const { return *FControlPanel; }
    PresetController& Preset() const { return *FPreset; }
    FrameRateController& FrameRates() const { return *FFrameRates; }
    ViewController& View() const { return *FView; }
    SnapshotController& Snapshots() const { return *FSnapshots; }
    AboutController& About() const { return *FAbout; }
    RemoteControl& Remote() const { return *FRemote; }
    WindowSession& Session() const { return *FSession; }
    ViewMessages& Messages() const { return *FViewMessages; }
    RecordingController& Recording() const { return *FRecording; }

private:
    // The frame loop for the view, which is made before it (the loop shows into the view).
    const cv::Mat& Frame() const override;
    bool Live() const override;
    void PauseLive() override;
    void ResumeLive() override;
    // The session for the camera list, which is made before it (the session chooses in the list).
    void StartWithSavedResolution() override;
    void LoadSettings() override;

    // What the view says is wrong, from what the camera list and the capture tell.
    void ConnectViewMessages(QMainWindow& window, ICameraBackend& backend, const TForm1Components& widgets);
    void MakeRemoteControl(QMainWindow& window, ILogSink& log, ICameraBackend& backend, const TForm1Options& options,
                           const TForm1Components& widgets);

    // Every dialog kept on its screen; made first, gone last.
    std::unique_ptr<TDialogScreenFit> FDialogFit;
    // Read by all that follows; made first, gone last.
    std::unique_ptr<FeatureLogs> FLogs;
    std::unique_ptr<CameraListChoice> FChoice;
    std::unique_ptr<WindowSession> FSession;
    std::unique_ptr<ImageModes> FImageModes;
    // In the order they end, last to first.
    std::unique_ptr<CameraController> FCamera; // the camera and format lists, hot-plug
    std::unique_ptr<FrameLoop> FFrames;
    std::unique_ptr<CaptureController> FCapture; // after frames_: ends the work, then its stream
    // The Help menu's user guide and About box; keeps the update checks' texts and threads.
    std::unique_ptr<AboutController> FAbout;
    // The rows, reset, settings dialog and kept values; the preset drives it, so ends first.
    std::unique_ptr<ControlPanelController> FControlPanel;
    std::unique_ptr<PresetController> FPreset;
    // Zoom, scrolling, read-out and export; it and the window filter calling it end early.
    std::unique_ptr<ViewController> FView;
    // Saving the shown picture, and the notices after a save or a copy.
    std::unique_ptr<SnapshotController> FSnapshots;
    // The frame rate under the format list; the capture asks it only while starting.
    std::unique_ptr<FrameRateController> FFrameRates;
    // Reads the capture's frame tap; ends (finishing its file) before the capture does.
    std::unique_ptr<RecordingController> FRecording;
    std::unique_ptr<WindowRecordTarget> FRecordTarget; // the socket's recording commands
    // What the socket's read-back commands read; outlives the remote control.
    std::unique_ptr<WindowReadbackTarget> FReadbackTarget;
    // What a second start of the program asks of this window through the remote control.
    std::unique_ptr<WindowRaiseTarget> FRaiseTarget;
    // The remote control acts through the controllers above, so it ends before them.
    std::unique_ptr<WindowRemoteTarget> FRemoteTarget;
    std::unique_ptr<RemoteControl> FRemote;
    // The histogram panel and focus peaking over the view; its measurements feed the remote commands.
    std::unique_ptr<MeasurementsController> FMeasurements;
    std::unique_ptr<StartStopKey> FStartStopKey;
    // "Keep Values in the Background": the keeper's autostart entry.
    std::unique_ptr<AutostartController> FAutostart;
    std::unique_ptr<ViewMessages> FViewMessages;
    std::unique_ptr<FullScreenView> FFullScreen; // ends first: gives the view back to the window
};

} // namespace lensorva
