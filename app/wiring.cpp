// SPDX-License-Identifier: GPL-3.0-or-later
// Where the controllers are made and wired to each other: the one place that knows
// which feature uses which. A new feature is made here, after those it uses, and
// connected here; the window only forwards its handlers to the controllers.
#include "app/wiring.h"

#include "about/about_controller.h"
#include "app/dialog_fit.h"
#include "app/feature_logs.h"
#include "app/form_components.h"
#include "app/form_options.h"
#include "app/image_menu.h"
#include "app/measure_target.h"
#include "app/readback_target.h"
#include "app/record_target.h"
#include "app/remote_target_facade.h"
#include "app/settings_paths.h"
#include "app/status_bar.h"
#include "app/window_raise_target.h"
#include "app/window_session.h"
#include "camera/camera_choice.h"
#include "camera/camera_combo_box.h"
#include "camera/capture_controller.h"
#include "camera/control_panel_controller.h"
#include "camera/control_panel_state.h"
#include "camera/format_list_box.h"
#include "camera/frame_rate_controller.h"
#include "camera/preset_controller.h"
#include "camera/start_stop_key.h"
#include "ipc/remote_control.h"
#include "ipc/remote_measure.h"
#include "ipc/remote_readback.h"
#include "ipc/remote_record.h"
#include "ipc/remote_window.h"
#include "keeper/autostart_controller.h"
#include "platform/camera_backend.h"
#include "platform/log_sink.h"
#include "platform/reported_errors.h"
#include "processing/frame_loop.h"
#include "record/recording_controller.h"
#include "view/full_screen_view.h"
#include "view/measurements_controller.h"
#include "view/pixel_readout.h"
#include "view/snapshot_controller.h"
#include "view/view_controller.h"
#include "view/view_image.h"
#include "view/view_menu.h"
#include "view/view_message.h"
#include "view/zoom_keys.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>

namespace lensorva {

namespace {

// Copies into AboutOptions what the About feature needs from the window options. ExecutablePath
// and SettingsFile are resolved once, here, instead of being looked up each time.
AboutOptions AboutOptionsFor(const TForm1Options& options)
{
    AboutOptions about;
    about.ExecutablePath = ExecutablePath(options);
    about.SettingsFile = SettingsFilePath(options);
    about.CacheFolder = options.CacheFolder;
    about.DownloadTimeoutMs = options.DownloadTimeoutMs;
    about.RecordDeadlineMs = options.RecordDeadlineMs;
    about.SignatureDeadlineMs = options.SignatureDeadlineMs;
    about.ShowMessage = options.ShowMessage;
    about.OpenUrl = options.OpenUrl;
    about.AskYesNoCancel = options.AskYesNoCancel;
    about.DownloadProgressShown = options.DownloadProgressShown;
    about.RunAboutBox = options.RunAboutBox;
    return about;
}

// CameraName captures `cameras` by reference and asks it for the selected camera only when called.
// The name is therefore the one selected at the moment of saving, and `cameras` must stay alive
// for as long as the callback can be called.
SnapshotOptions SnapshotOptionsFor(const TForm1Options& options, const CameraListChoice& cameras)
{
    SnapshotOptions snapshots;
    snapshots.RunSaveDialog = options.RunSavePictureDialog;
    snapshots.PicturesFolder = options.PicturesFolder;
    snapshots.CameraName = [&cameras] { return cameras.SelectedCameraName(); };
    snapshots.OpenUrl = options.OpenUrl;
    return snapshots;
}

ControlPanelOptions ControlPanelOptionsFor(const TForm1Options& options)
{
    ControlPanelOptions panel;
    panel.RunCameraSettingsDialog = options.RunCameraSettingsDialog;
    panel.KeptValues.ConfigFolder = options.ConfigFolder;
    panel.KeptValues.ExecutablePath = options.ExecutablePath;
    panel.KeptValues.ChooseControlValuesFile = options.ChooseControlValuesFile;
    panel.KeptValues.ControlValuesSaveDelayMs = options.ControlValuesSaveDelayMs;
    panel.CameraClaimFolder = options.CameraClaimFolder;
    panel.Hold = options.Hold;
    return panel;
}

// Without a camera there is nothing to adjust: the rows wait for the next binding,
// which enables what the camera supports.
void DisableRows(const ControlRows& rows)
{
    // Disables every slider and check box of both control groups.
    for (QSlider* slider : rows.videoProcAmpSliders)
        slider->setEnabled(false);
    for (QSlider* slider : rows.cameraControlSliders)
        slider->setEnabled(false);
    for (QCheckBox* box : rows.videoProcAmpBoxes)
        box->setEnabled(false);
    for (QCheckBox* box : rows.cameraControlBoxes)
        box->setEnabled(false);
}

} // namespace

Wiring::Wiring(QMainWindow& window, ILogSink& log, ICameraBackend& backend, const TForm1Options& options,
               const TForm1Components& widgets, QWidget& clientArea, std::function<void()> relayout)
{
    // The screen fit for dialogs is made first, before any controller.
    FDialogFit = std::make_unique<TDialogScreenFit>();
    // Each feature logs to the window's log and to its own logging category.
    FLogs = std::make_unique<FeatureLogs>(log);
    // Made in the order they are used; widgets a controller makes (the frame-rate row,
    // the measurements panel, the control rows) come after the window's own, in this order.
    FAbout = std::make_unique<AboutController>(window, AboutOptionsFor(options),
                                               [&log](const QString& text) { log.ShowMessage(text); });
    // One CameraListChoice over the camera combo box and the format list is shared by the
    // snapshot, frame-rate, capture, control-panel and preset controllers.
    FChoice = std::make_unique<CameraListChoice>(*widgets.cbCamera, *widgets.lbDetail);
    // Wiring passes itself as IShownFrame. Its Frame, Live, PauseLive and ResumeLive forward to
    // FFrames, which is made a few lines below, so they work only once the constructor has passed
    // that point.
    FView = std::make_unique<ViewController>(window, *widgets.image1, *widgets.ScrollBox1, *widgets.StatusBar1, log,
                                             static_cast<IShownFrame&>(*this));
    FSnapshots = std::make_unique<SnapshotController>(window, *widgets.image1, static_cast<IShownFrame&>(*this), log,
                                                      *widgets.StatusBar1, SnapshotOptionsFor(options, *FChoice));
    FSnapshots->AddItems(*widgets.Image2, widgets.CopyImagetoClipboard1);
    // A picture copied by the view is passed on to the snapshot controller.
    QObject::connect(FView.get(), &ViewController::PictureCopied, FSnapshots.get(), &SnapshotController::PictureCopied);
    // The frame loop runs on Timer1 and draws through the view and the status bar. Capture,
    // measurements, recording and the remote target all build on it.
    FFrames =
        std::make_unique<FrameLoop>(*widgets.Timer1, backend, *FView, *widgets.StatusBar1, FLogs->capture, &window);
    FMeasurements = std::make_unique<MeasurementsController>(*widgets.Image2, *widgets.ScrollBox1, *widgets.image1,
                                                             *FFrames, SettingsFilePath(options), &window);
    // The settings path is passed as a callback, so it is resolved each time the frame-rate
    // controller reads or writes it.
    FFrameRates = std::make_unique<FrameRateController>(
        backend, FLogs->capture, clientArea, *FChoice, [&options] { return SettingsFilePath(options); }, &window);
    FCapture = std::make_unique<CaptureController>(backend, *FFrames, *widgets.btnStart, *widgets.btnStop,
                                                   FLogs->capture, *FChoice, FFrameRates.get(), &window);
    // The recording reaches the capture and the shown frame through callbacks on `this`. They read
    // FCapture and FFrames when called, not when the recording controller is made.
    FRecording = std::make_unique<RecordingController>(
        FLogs->capture, *widgets.StatusBar1, *widgets.Device1,
        RecordingOptions{[this] { return FCapture->Capture(); }, [this] { return &FFrames->Analysis().Shown(); },
                         [&options] { return SettingsFilePath(options); }, options.OpenUrl, options.RecordingFolder},
        &window);
    FControlPanel = std::make_unique<ControlPanelController>(
        backend, FLogs->camera, *widgets.StatusBar1, *widgets.lbParams,
        ControlValueItems{widgets.KeepControlValues1, widgets.ExportControlValues1, widgets.ImportControlValues1,
                          widgets.HoldKeptValues1},
        ControlPanelOptionsFor(options), *FChoice, window);
    // The camera controller gets Wiring as its ICameraSession. LoadSettings and
    // StartWithSavedResolution forward to FSession, which is made on the next statement.
    FCamera =
        std::make_unique<CameraController>(backend, FLogs->camera, *widgets.cbCamera, *widgets.lbDetail,
                                           CameraDelays{options.CameraSwitchDelayMs, options.ArrivalRescanDelayMs},
                                           *FCapture, *FControlPanel, static_cast<ICameraSession&>(*this), &window);
    FSession = std::make_unique<WindowSession>(window, options, FLogs->camera, *widgets.cbCamera, *widgets.lbDetail,
                                               *FCamera, *FCapture);
    FImageModes = std::make_unique<ImageModes>(*widgets.Image2, *widgets.Normal1, *widgets.Mirror1,
                                               *widgets.NormalColor1, *FFrames);
    FPreset = std::make_unique<PresetController>(*widgets.N7, *FControlPanel, FLogs->camera, *FChoice, *FCamera,
                                                 *FImageModes, options.Pause, &window);
    // The remote targets use the capture, control panel, frame loop, frame rates, recording and
    // measurements, so the remote control can only be made after all of them.
    MakeRemoteControl(window, FLogs->ipc, backend, options, widgets);
    // Starting goes through Action_Start's trigger, so the key takes the same path as the window's
    // own Start action. Stopping calls the capture directly.
    FStartStopKey = std::make_unique<StartStopKey>(
        window, [this] { return FCapture->Capturing(); }, [start = widgets.Action_Start] { start->trigger(); },
        [this] { FCapture->Stop(); });
    AddZoomKeys(window, *FView);
    FFullScreen = std::make_unique<FullScreenView>(window, *widgets.ScrollBox1, std::move(relayout));
    AddViewMenu(*window.menuBar(), widgets.Help1->menuAction(), *FView, *FFullScreen);
    AddZoomReadout(*widgets.StatusBar1, *FView);
    // The pixel read-out with its colour reads whole, whatever the frame's size.
    widgets.StatusBar1->FitPanelTo(0, PixelReadoutText(QPoint(8888, 8888), qRgb(255, 255, 255)));
    FView->LoadViewSettings(SettingsFilePath(options));
    // The control rows are built into the side panel after every widget listed before them,
    // following the order the comment at the constructor's start describes.
    FControlPanel->BuildRows(*widgets.pnlSide, *widgets.Label1, *widgets.Label2);
    FAutostart = std::make_unique<AutostartController>(
        *widgets.KeepValuesInBackground1, FLogs->camera,
        AutostartOptions{options.AutostartFolder, options.ExecutablePath, options.StartKeeper}, &window);

    // What one feature tells the others.
    // A recording ends before the capture that feeds it, saying why.
    QObject::connect(FFrames.get(), &FrameLoop::StreamEnded, FRecording.get(),
                     [this](const std::optional<StreamEnd>& end) {
                         // When a StreamEnd marks the camera as gone, the recording is told so.
                         // Otherwise, including when no StreamEnd is given, it is told that the
                         // stream ended.
                         FRecording->EndForCapture(end && end->cameraGone ? QStringLiteral("the camera is gone")
                                                                          : QStringLiteral("the stream ended"));
                     });
    QObject::connect(FCapture.get(), &CaptureController::Stopping, FRecording.get(),
                     [this] { FRecording->EndForCapture(QStringLiteral("capture stopped")); });
    // Qt calls slots of one signal in the order they were connected. The recording's StreamEnded
    // handler above therefore runs before the capture controller's.
    QObject::connect(FFrames.get(), &FrameLoop::StreamEnded, FCapture.get(), &CaptureController::StreamEnded);
    QObject::connect(FFrames.get(), &FrameLoop::StreamChecked, FCapture.get(), &CaptureController::StreamChecked);
    QObject::connect(FCapture.get(), &CaptureController::Started, FCamera.get(), &CameraController::CaptureStarted);
    // Format hints go to section 2, the stretching last section, which has room for longer text.
    QObject::connect(FCamera.get(), &CameraController::FormatHint, widgets.StatusBar1,
                     [status = widgets.StatusBar1](const QString& text) { status->SetPanelText(2, text); });
    // A capture that started is the session to restore next time.
    QObject::connect(FCapture.get(), &CaptureController::Started, FCapture.get(), [this] { FSession->SaveSettings(); });
    // Each choice of format lists its rates; a rate chosen restarts a running capture with it.
    QObject::connect(widgets.lbDetail, &QListWidget::currentRowChanged, FFrameRates.get(),
                     [this] { FFrameRates->ListRates(); });
    // Both row and selection changes list the rates, so one change of format may list them twice.
    QObject::connect(widgets.lbDetail, &QListWidget::itemSelectionChanged, FFrameRates.get(),
                     [this] { FFrameRates->ListRates(); });
    // A chosen rate restarts the capture only if it is running. A stopped capture is left alone
    // and picks up the rate at its next start.
    QObject::connect(FFrameRates.get(), &FrameRateController::RateChosen, FCapture.get(), [this] {
        RunReportingErrors(FLogs->capture, [this] {
            // Errors from stopping or restarting are reported to the capture log by
            // RunReportingErrors instead of leaving this handler.
            if (!FCapture->Capturing())
                return;
            FCapture->Stop();
            FCapture->Start();
        });
    });
    // Each time the full-screen window opens, zoom keys are added to it and the view watches it.
    // The view is then switched in both directions.
    QObject::connect(FFullScreen.get(), &FullScreenView::Changed, FFullScreen.get(), [this](bool onScreen) {
        if (onScreen) {
            AddZoomKeys(*FFullScreen->Screen(), *FView);
            FView->WatchWindow(*FFullScreen->Screen());
        }
        FView->SetFullScreen(onScreen);
    });
    ConnectViewMessages(window, backend, widgets);
}

Wiring::~Wiring() = default;

void Wiring::ConnectViewMessages(QMainWindow& window, ICameraBackend& backend, const TForm1Components& widgets)
{
    FViewMessages = std::make_unique<ViewMessages>(*widgets.ScrollBox1, &window);
    ViewMessages* messages = FViewMessages.get();
    // Nothing to adjust or save without a camera bound (none listed, or the bound one gone).
    const auto showBound = [widgets](bool bound) {
        widgets.Action_ShowNativePropertyDialog->setEnabled(bound);
        widgets.ShowNativePropertyDialog1->setEnabled(bound);
        widgets.Button1->setEnabled(bound);
        widgets.SaveImage1->setEnabled(bound);
    };
    // With cameras listed, their names are read back from the combo box. With none, the message
    // names the nodes access was denied to, and the control rows and the camera actions are
    // disabled.
    QObject::connect(FCamera.get(), &CameraController::CamerasListed, messages,
                     [this, messages, &backend, widgets, showBound](int count) {
                         if (count > 0) {
                             QStringList names;
                             for (int i = 0; i < widgets.cbCamera->count(); ++i)
                                 names << widgets.cbCamera->itemText(i);
                             messages->CamerasFound(names);
                         } else {
                             messages->NoCameraFound(backend.DeniedNodes());
                             DisableRows(FControlPanel->Rows());
                             showBound(false);
                         }
                     });
    // The binding state also drives the same four actions, so they follow each camera bound or
    // lost.
    QObject::connect(FControlPanel.get(), &ControlPanelController::CameraBound, messages, showBound);
    QObject::connect(FCapture.get(), &CaptureController::StartFailed, messages,
                     [messages, &backend](int cameraIndex, const QString& camera, const std::string& reason) {
                         // The processes holding the camera are looked up only when the reason is
                         // "busy". Any other reason shows no holders.
                         messages->StartFailed(camera, reason,
                                               reason == "busy" ? backend.Holders(cameraIndex)
                                                                : std::vector<NodeHolder>{});
                     });
    QObject::connect(FCapture.get(), &CaptureController::Ended, messages,
                     [messages](const QString& camera, const std::optional<StreamEnd>& end) {
                         // Without a StreamEnd, the capture ended as not gone and with an empty
                         // reason.
                         messages->CaptureEnded(camera, end && end->cameraGone, end ? end->reason : std::string());
                     });
    QObject::connect(FCapture.get(), &CaptureController::Started, messages, [messages] { messages->CaptureStarted(); });
}

void Wiring::MakeRemoteControl(QMainWindow& window, ILogSink& log, ICameraBackend& backend,
                               const TForm1Options& options, const TForm1Components& widgets)
{
    // The remote target is made before the RemoteControl that serves it. The frame rates are
    // attached afterwards, through SetFrameRates.
    FRemoteTarget = std::make_unique<WindowRemoteTarget>(*widgets.lbDetail, *FCapture, *FControlPanel, *FFrames);
    FRemote = std::make_unique<RemoteControl>(*FRemoteTarget, log, RemoteOptionsFor(options), &window);
    FRemoteTarget->SetFrameRates(*FFrameRates);
    FReadbackTarget = std::make_unique<WindowReadbackTarget>(backend, *widgets.cbCamera, *FControlPanel);
    AddReadbackCommands(*FRemote, *FReadbackTarget);
    // The measure target is held by a shared_ptr given to the commands, not kept as a member of
    // Wiring.
    AddMeasureCommands(*FRemote, std::make_shared<WindowMeasureTarget>(*FMeasurements, *FControlPanel, *FRemoteTarget),
                       log);
    FRecordTarget = std::make_unique<WindowRecordTarget>(*FRecording);
    AddRecordCommands(*FRemote, *FRecordTarget, log);
    // The raise target acts on the main window for the window commands, which serve the RAISE
    // request a second start sends.
    FRaiseTarget = std::make_unique<WindowRaiseTarget>(window);
    AddWindowCommands(*FRemote, *FRaiseTarget, log);
}

// Returns the frame loop's current frame, for the view and snapshot controllers through
// IShownFrame.
const cv::Mat& Wiring::Frame() const
{
    return FFrames->Frame();
}

bool Wiring::Live() const
{
    return FFrames->Live();
}

void Wiring::PauseLive()
{
    FFrames->PauseLive();
}

void Wiring::ResumeLive()
{
    FFrames->ResumeLive();
}

// Part of ICameraSession, as the camera controller sees it: both entries pass straight to the
// window session.
void Wiring::StartWithSavedResolution()
{
    FSession->StartWithSavedResolution();
}

void Wiring::LoadSettings()
{
    FSession->LoadSettings();
}

} // namespace lensorva
