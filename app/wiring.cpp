// Where the controllers are made and wired to each other: the one place that knows
// which feature uses which. A new feature is made here, after those it uses, and
// connected here; the window only forwards its handlers to the controllers.
#include "app/wiring.h"

#include "about/about_controller.h"
#include "app/feature_logs.h"
#include "app/form_components.h"
#include "app/form_options.h"
#include "app/image_menu.h"
#include "app/measure_target.h"
#include "app/readback_target.h"
#include "app/remote_target_facade.h"
#include "app/settings_paths.h"
#include "app/status_bar.h"
#include "app/window_raise_target.h"
#include "app/window_session.h"
#include "camera/camera_choice.h"
#include "camera/camera_combo_box.h"
#include "camera/capture_controller.h"
#include "camera/control_panel_controller.h"
#include "camera/format_list_box.h"
#include "camera/frame_rate_controller.h"
#include "camera/preset_controller.h"
#include "camera/start_stop_key.h"
#include "ipc/remote_control.h"
#include "ipc/remote_measure.h"
#include "ipc/remote_readback.h"
#include "ipc/remote_window.h"
#include "platform/log_sink.h"
#include "platform/reported_errors.h"
#include "processing/frame_loop.h"
#include "view/full_screen_view.h"
#include "view/measurements_controller.h"
#include "view/view_controller.h"
#include "view/view_image.h"
#include "view/zoom_keys.h"

#include <QAction>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>

namespace lensorva {

namespace {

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

ControlPanelOptions ControlPanelOptionsFor(const TForm1Options& options)
{
    ControlPanelOptions panel;
    panel.RunCameraSettingsDialog = options.RunCameraSettingsDialog;
    panel.KeptValues.ConfigFolder = options.ConfigFolder;
    panel.KeptValues.ExecutablePath = options.ExecutablePath;
    panel.KeptValues.ChooseControlValuesFile = options.ChooseControlValuesFile;
    panel.KeptValues.ControlValuesSaveDelayMs = options.ControlValuesSaveDelayMs;
    return panel;
}

} // namespace

Wiring::Wiring(QMainWindow& window, ILogSink& log, ICameraBackend& backend, const TForm1Options& options,
               const TForm1Components& widgets, QWidget& clientArea, std::function<void()> relayout)
{
    // Each feature logs to the window's log and to its own logging category.
    logs_ = std::make_unique<FeatureLogs>(log);
    // Made in the order they are used; widgets a controller makes (the frame-rate row,
    // the measurements panel, the control rows) come after the window's own, in this order.
    about_ = std::make_unique<AboutController>(window, AboutOptionsFor(options),
                                               [&log](const QString& text) { log.ShowMessage(text); });
    choice_ = std::make_unique<CameraListChoice>(*widgets.cbCamera, *widgets.lbDetail);
    view_ = std::make_unique<ViewController>(window, *widgets.image1, *widgets.ScrollBox1, *widgets.StatusBar1, log,
                                             static_cast<IShownFrame&>(*this), options.RunSavePictureDialog);
    frames_ = std::make_unique<FrameLoop>(*widgets.Timer1, backend, *view_, *widgets.StatusBar1, logs_->capture,
                                          &window);
    measurements_ = std::make_unique<MeasurementsController>(*widgets.Image2, *widgets.ScrollBox1, *widgets.image1,
                                                             *frames_, SettingsFilePath(options), &window);
    frameRates_ = std::make_unique<FrameRateController>(
        backend, logs_->capture, clientArea, *choice_, [&options] { return SettingsFilePath(options); }, &window);
    capture_ = std::make_unique<CaptureController>(backend, *frames_, *widgets.btnStart, *widgets.btnStop,
                                                   logs_->capture, *choice_, frameRates_.get(), &window);
    controlPanel_ = std::make_unique<ControlPanelController>(
        backend, logs_->camera, *widgets.StatusBar1, *widgets.lbParams,
        ControlValueItems{widgets.KeepControlValues1, widgets.ExportControlValues1, widgets.ImportControlValues1},
        ControlPanelOptionsFor(options), *choice_, window);
    camera_ = std::make_unique<CameraController>(
        backend, logs_->camera, *widgets.cbCamera, *widgets.lbDetail,
        CameraDelays{options.CameraSwitchDelayMs, options.ArrivalRescanDelayMs}, *capture_, *controlPanel_,
        static_cast<ICameraSession&>(*this), &window);
    session_ = std::make_unique<WindowSession>(window, options, logs_->camera, *widgets.cbCamera, *widgets.lbDetail,
                                               *camera_, *capture_);
    imageModes_ = std::make_unique<ImageModes>(*widgets.Image2, *widgets.Normal1, *widgets.Mirror1,
                                               *widgets.NormalColor1, *frames_);
    preset_ = std::make_unique<PresetController>(*widgets.N7, *controlPanel_, logs_->camera, *choice_, *camera_,
                                                 *imageModes_, options.Pause, &window);
    makeRemoteControl(window, logs_->ipc, backend, options, widgets);
    startStopKey_ = std::make_unique<StartStopKey>(
        window, [this] { return capture_->Capturing(); }, [start = widgets.Action_Start] { start->trigger(); },
        [this] { capture_->Stop(); });
    AddZoomKeys(window, *view_);
    fullScreen_ = std::make_unique<FullScreenView>(window, *widgets.ScrollBox1, std::move(relayout));
    controlPanel_->BuildRows(*widgets.pnlSide, *widgets.Label1, *widgets.Label2);

    // What one feature tells the others.
    QObject::connect(frames_.get(), &FrameLoop::streamEnded, capture_.get(), &CaptureController::StreamEnded);
    QObject::connect(frames_.get(), &FrameLoop::streamChecked, capture_.get(), &CaptureController::StreamChecked);
    // A capture that started is the session to restore next time.
    QObject::connect(capture_.get(), &CaptureController::started, capture_.get(),
                     [this] { session_->SaveSettings(); });
    // Each choice of format lists its rates; a rate chosen restarts a running capture with it.
    QObject::connect(widgets.lbDetail, &QListWidget::currentRowChanged, frameRates_.get(),
                     [this] { frameRates_->ListRates(); });
    QObject::connect(widgets.lbDetail, &QListWidget::itemSelectionChanged, frameRates_.get(),
                     [this] { frameRates_->ListRates(); });
    QObject::connect(frameRates_.get(), &FrameRateController::rateChosen, capture_.get(), [this] {
        RunReportingErrors(logs_->capture, [this] {
            if (!capture_->Capturing())
                return;
            capture_->Stop();
            capture_->Start();
        });
    });
    QObject::connect(fullScreen_.get(), &FullScreenView::Changed, fullScreen_.get(), [this](bool onScreen) {
        if (onScreen)
            AddZoomKeys(*fullScreen_->Screen(), *view_);
    });
}

Wiring::~Wiring() = default;

void Wiring::makeRemoteControl(QMainWindow& window, ILogSink& log, ICameraBackend& backend,
                               const TForm1Options& options, const TForm1Components& widgets)
{
    remoteTarget_ = std::make_unique<WindowRemoteTarget>(*widgets.lbDetail, *capture_, *controlPanel_, *frames_);
    remote_ = std::make_unique<RemoteControl>(*remoteTarget_, log, RemoteOptionsFor(options), &window);
    remoteTarget_->SetFrameRates(*frameRates_);
    readbackTarget_ = std::make_unique<WindowReadbackTarget>(backend, *widgets.cbCamera, *controlPanel_);
    AddReadbackCommands(*remote_, *readbackTarget_);
    AddMeasureCommands(*remote_, std::make_shared<WindowMeasureTarget>(*measurements_, *controlPanel_, *remoteTarget_),
                       log);
    raiseTarget_ = std::make_unique<WindowRaiseTarget>(window);
    AddWindowCommands(*remote_, *raiseTarget_, log);
}

const cv::Mat& Wiring::Frame() const
{
    return frames_->Frame();
}

bool Wiring::Live() const
{
    return frames_->Live();
}

void Wiring::PauseLive()
{
    frames_->PauseLive();
}

void Wiring::ResumeLive()
{
    frames_->ResumeLive();
}

void Wiring::StartWithSavedResolution()
{
    session_->StartWithSavedResolution();
}

void Wiring::LoadSettings()
{
    session_->LoadSettings();
}

} // namespace lensorva
