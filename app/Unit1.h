#pragma once

#include "app/form_components.h"
#include "app/form_options.h"
#include "platform/camera_backend.h"
#include "platform/log_sink.h"
#include "processing/shown_frame.h"

#include <QMainWindow>

#include <memory>

namespace lensorva {

class AboutController;
class CameraController;
class CaptureController;
class ControlPanelController;
class FrameLoop;
class FrameRateController;
struct FeatureLogs;
class FullScreenView;
class MeasurementsController;
class PresetController;
class RemoteControl;
class StartStopKey;
class TClientArea;
class TJsonResponse;
class TLogMemo;
class TPointerPosition;
class TSidePanelControl;
class ViewController;
class WindowRaiseTarget;
class WindowReadbackTarget;
class WindowRemoteTarget;
enum class TDragState;
struct TJsonValue;

// The main window. A thin owner: each subsystem's logic lives in its own folder,
// and the methods below call into it.
class TForm1 : public QMainWindow, public ILogSink, private IShownFrame, private TForm1Components {
    Q_OBJECT
public:
    TForm1(std::shared_ptr<ICameraBackend> backend, TForm1Options options = {},
           QWidget* parent = nullptr);
    ~TForm1() override;
    // --- application shell ---
    void AddLog(const QString& Msg) override;
    void Exit1Click(QObject* Sender = nullptr);
    // --- settings ---
    void SaveSettings();
    void LoadSettings();
    void StartWithSavedResolution();
    // --- side panel ---
    void tmrAnimateTimer();
    void BitBtn_PinClick(QObject* Sender = nullptr);
    // --- camera list and format list ---
    void EnumerateCameras();
    void Action_EnumExecute(QObject* Sender = nullptr);
    void Device2Click(QObject* Sender = nullptr);
    void cbCameraChange(QObject* Sender = nullptr);
    void ListCameraFormats(int Index);
    void lbDetailDblClick(QObject* Sender = nullptr);
    void lbDetailKeyUp(QObject* Sender, int Key, Qt::KeyboardModifiers Shift);
    // --- hot-plug ---
    void RegisterUSBNotification();
    void WMDeviceChange(unsigned EventCode);
    void RescanAfterArrival();
    // --- capture and frame loop ---
    void Action_StartExecute(QObject* Sender = nullptr);
    void btnStopClick(QObject* Sender = nullptr);
    void Timer1Timer();
    void Normal1Click(QObject* Sender);
    void NormalColor1Click(QObject* Sender);
    // --- camera controls ---
    void LoadCameraControls(int CameraIndex);
    void SetVideoProcAmpValue(int Property, int Value, bool Auto);
    void SetCameraControlValue(int Property, int Value, bool Auto);
    void VideoProcAmpTrackBarChange(QObject* Sender);
    void CameraControlTrackBarChange(QObject* Sender);
    void VideoProcAmpAutoClick(QObject* Sender);
    void CameraControlAutoClick(QObject* Sender);
    void Action_Reset_to_DefaultExecute(QObject* Sender = nullptr);
    void Action_ShowNativePropertyDialogExecute(QObject* Sender = nullptr);
    void Action_One_click_PimpleExecute(QObject* Sender = nullptr);
    // --- remote control ---
    // One request of the local socket (GUI thread); throws to end it with an error.
    void HandleIPCCommand(const TJsonValue& Req, TJsonResponse& Res);
    // --- view and export ---
    // Every wheel event of the window: `WheelDelta` in 120ths of a notch, `MousePos` on the screen.
    void FormMouseWheel(QObject* Sender, Qt::MouseButtons Shift, int WheelDelta, const QPoint& MousePos,
                        bool& Handled);
    void image1DragOver(QObject* Sender, QObject* Source, int X, int Y, TDragState State, bool& Accept);
    void image1MouseMove(QObject* Sender, Qt::MouseButtons Shift, int X, int Y);
    // Every key release of the window, whichever widget has the focus.
    void FormKeyUp(QObject* Sender, int Key, Qt::KeyboardModifiers Shift);
    void SaveImage1Click(QObject* Sender = nullptr);
    void CopyImagetoClipboard1Click(QObject* Sender = nullptr);
    // --- about ---
    void Information1Click(QObject* Sender = nullptr);
    void Help2Click(QObject* Sender = nullptr);
    void ShowAboutBox();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The rest of the log sink: a line as it stands; an operator message above the window.
    void AppendRawLog(const QString& Line) override;
    void ShowMessage(const QString& Text) override;
    void FormCreate();
    void FormClose();
    void CreateComponents();
    void CreateActionsAndMenus();
    void CreateSidePanel();
    // The control panel's rows and its controller, with the preset beside it.
    void CreateControlPanel();
    // The camera and format lists' controller, wired to the other features.
    void CreateCameraController();
    // The socket's request handler, acting through the controllers; made once they exist.
    void CreateRemoteControl();
    void LayoutClientArea();
    void PlaceSidePanel();
    void PlaceScrollBox();
    // The frame loop and capture, with the hooks that tie them to the lists and the settings.
    void CreateFrameControllers();
    // The frame loop's shown frame, for the view, which is made before it.
    const cv::Mat& Frame() const override;
    bool Live() const override;
    void PauseLive() override;
    void ResumeLive() override;

    std::shared_ptr<ICameraBackend> FBackend;
    TForm1Options FOptions;
    std::unique_ptr<FeatureLogs> FLogs; // what the features log to: the log, and a logging category each
    TClientArea* FClientArea = nullptr;
    QScrollArea* FSideScroll = nullptr; // holds pnlSide; scrolls it when the window is short
    TPointerPosition* FPointer = nullptr; // where the panel's animation looks for the mouse
    TSidePanelControl* FSidePanel = nullptr; // when the panel opens and closes
    TLogMemo* FLogMemo = nullptr;       // Memo_log itself
    bool FClosed = false;
    std::unique_ptr<CameraController> FCameraCtl; // the camera and format lists, hot-plug
    std::unique_ptr<FrameLoop> FFrameLoop;
    std::unique_ptr<CaptureController> FCaptureCtl; // after FFrameLoop: ends the work, then its stream
    // The Help menu's user guide and About box; keeps the update checks' texts and threads.
    std::unique_ptr<AboutController> FAbout;
    // The rows, reset, settings dialog and kept values; the preset drives it, so ends first.
    std::unique_ptr<ControlPanelController> FControlPanel;
    std::unique_ptr<PresetController> FPreset;
    // Zoom, scrolling, read-out and export; it and the window filter calling it end early.
    std::unique_ptr<ViewController> FView;
    // The frame rate under the format list; the capture asks it only while starting.
    std::unique_ptr<FrameRateController> FFrameRates;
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
    std::unique_ptr<FullScreenView> FFullScreen; // ends first: gives the view back to the window
};

} // namespace lensorva
