#pragma once

#include "app/form_options.h"
#include "app/tag.h"
#include "camera/control_values.h"
#include "platform/camera_backend.h"
#include "platform/camera_controls.h"
#include "platform/log_sink.h"
#include "processing/frame_display.h"
#include "processing/image_process.h"

#include <QMainWindow>

#include <array>
#include <memory>

class QAction;
class QActionGroup;
class QCheckBox;
class QFileDialog;
class QFrame;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSlider;
class QSplitter;
class QTimer;
class QToolButton;

namespace lensorva {

class AboutController;
class ArrivalScheduler;
class CaptureController;
class ControlValueKeeper;
class FrameLoop;
class IDeviceMonitor;
class TCameraComboBox;
class TClientArea;
class TFormatListBox;
class TIPCSrvThread;
class TJsonResponse;
class TLogMemo;
class TPointerPosition;
class TSidePanelControl;
struct TJsonValue;
class TStatusBar;
class TViewImage;
enum class TDragState;

// The main window. A thin owner: each subsystem's logic lives in its own folder,
// and the methods below call into it.
class TForm1 : public QMainWindow, public ILogSink, private IFrameDisplay {
    Q_OBJECT
public:
    TForm1(std::shared_ptr<ICameraBackend> backend, TForm1Options options = {},
           QWidget* parent = nullptr);
    ~TForm1() override;

    // --- application shell ---
    void AddLog(const QString& Msg) override;
    // A line appended as it stands: no time, no tag, no scrolling.
    void AppendRawLog(const QString& Line) override;
    void Exit1Click(QObject* Sender = nullptr);
    // An operator message in a message box with an OK button, centred on the screen.
    void ShowMessage(const QString& Text) override;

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

    // --- kept control values ---
    void KeepControlValues1Click(QObject* Sender = nullptr);
    void ExportControlValues1Click(QObject* Sender = nullptr);
    void ImportControlValues1Click(QObject* Sender = nullptr);
    // Write the bound camera's control values to a file, or apply a file's values to it;
    // false with the reason in `Error`.
    bool SaveControlValuesFile(const QString& Path, QString& Error);
    bool LoadControlValuesFile(const QString& Path, QString& Error);
    // Why a profile cannot be saved or loaded now ("" when it can): no path, no camera.
    QString ProfileRequestProblem(const QString& Path) const;
    // Saves kept values that are still pending.
    void FlushControlValues();

    // --- remote control ---
    // Executes one request of the local socket (GUI thread); throws to end it with an error.
    void HandleIPCCommand(const TJsonValue& Req, TJsonResponse& Res);

    // --- view and export ---
    // Every wheel event of the window; `Shift` holds the mouse buttons, `WheelDelta`
    // whole notches of 120 (positive: away from the user), `MousePos` is on the screen.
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

    // --- components (designed names) ---
    QPushButton* btnEnum = nullptr;
    QPushButton* btnStart = nullptr;
    QPushButton* btnStop = nullptr;
    QPushButton* Button1 = nullptr;
    TCameraComboBox* cbCamera = nullptr;
    TFormatListBox* lbDetail = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    TViewImage* image1 = nullptr;
    TStatusBar* StatusBar1 = nullptr;
    QFrame* pnlSide = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QSplitter* Splitter1 = nullptr;
    QListWidget* lbParams = nullptr;
    QPlainTextEdit* Memo_log = nullptr;
    QPushButton* Button2 = nullptr;
    QToolButton* BitBtn_Pin = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* tmrAnimate = nullptr;
    QFileDialog* SavePictureDialog1 = nullptr; // made on first use

    // Actions of the action list.
    QAction* Action_Enum = nullptr;
    QAction* Action_Start = nullptr;
    QAction* Action_Reset_to_Default = nullptr;
    QAction* Action_ShowNativePropertyDialog = nullptr;
    QAction* Action_One_click_Pimple = nullptr;

    // Menus and their items.
    QMenu* Device1 = nullptr;
    QAction* Device2 = nullptr;
    QAction* Start1 = nullptr;
    QAction* ResettoDefault1 = nullptr;
    QAction* Start2 = nullptr;
    QAction* KeepControlValues1 = nullptr;
    QAction* ExportControlValues1 = nullptr;
    QAction* ImportControlValues1 = nullptr;
    QAction* Exit1 = nullptr;
    QMenu* Image2 = nullptr;
    QAction* SaveImage1 = nullptr;
    QAction* CopyImagetoClipboard1 = nullptr;
    QAction* ShowNativePropertyDialog1 = nullptr;
    QAction* Normal1 = nullptr;
    QAction* Mirror1 = nullptr;
    QAction* Upsidedown1 = nullptr;
    QAction* Rotate180 = nullptr;
    QAction* NormalColor1 = nullptr;
    QAction* GaussianBlur1 = nullptr;
    QAction* BilateralFilter1 = nullptr;
    QAction* Binarization1 = nullptr;
    QAction* EdgeEnhancements1 = nullptr;
    QAction* EdgeEnhancement1 = nullptr;
    QAction* N7 = nullptr;

    // Rows of the control panel; row i belongs to catalogue index i.
    std::array<QSlider*, 10> TrackBars_VideoProcAmp{};
    std::array<QCheckBox*, 10> Checkbox_VideoProcAmp{};
    std::array<QLabel*, 10> Label_VideoProcAmp{};
    std::array<QSlider*, 7> TrackBars_CameraControl{};
    std::array<QCheckBox*, 7> Checkbox_CameraControl{};
    std::array<QLabel*, 7> Label_CameraControl{};

    // --- state ---
    std::unique_ptr<IDeviceMonitor> FDevNotifyHandle;
    std::shared_ptr<IControlInterface> FVideoProcAmp;
    std::shared_ptr<IControlInterface> FCameraControl;

    // View state of the frame path.
    double ZoomFactor = 1.0;
    int SideTargetWidth = 0;
    // Where the current drag entered image1, in its client coordinates.
    int DragOriginX = 0;
    int DragOriginY = 0;

    ICameraBackend& Backend() { return *FBackend; }
    const TForm1Options& Options() const { return FOptions; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormClose();
    void CreateComponents();
    void CreateActionsAndMenus();
    void CreateSidePanel();
    void BuildControlPanel();
    void StartPipeServer();
    void StopPipeServer();
    // Closes the device monitor and cancels re-scans still pending.
    void CloseDeviceNotification();
    void LayoutClientArea();
    void PlaceSidePanel();
    void PlaceScrollBox();
    // The frame loop and capture, with the hooks that tie them to the lists and the settings.
    void CreateFrameControllers();
    // IFrameDisplay, until the view has its own class.
    void ShowPicture(FrameWorker::Finished& taken, const cv::Mat& frame) override;
    void ShowNoPicture() override;
    // View: the wheel, key, mouse and drag events reach their handlers.
    void ConnectViewEvents();
    QFileDialog& SavePictureDialog();
    // One of the preset's pauses, then the events that came in meanwhile.
    void PresetPause(int Milliseconds);
    // Kept control values: menu items, the setting, restoring on bind and recording writes.
    void CreateControlValueItems();
    void LoadControlValueSetting();
    std::optional<ControlValues> RestoreControlValues(int CameraIndex);
    void KeepControlWrite(bool CameraControl, int Property, int Value, bool Auto);
    void KeepDialogWrite(const DeviceControlInfo& Control, long long Value);
    void KeepResetValues();
    void ScheduleControlValuesSave();
    ControlValues CurrentControlValues();

    std::shared_ptr<ICameraBackend> FBackend;
    TForm1Options FOptions;
    TClientArea* FClientArea = nullptr;
    QScrollArea* FSideScroll = nullptr; // holds pnlSide; scrolls it when the window is short
    TPointerPosition* FPointer = nullptr; // where the panel's animation looks for the mouse
    TSidePanelControl* FSidePanel = nullptr; // when the panel opens and closes
    TLogMemo* FLogMemo = nullptr;       // Memo_log itself
    bool FClosed = false;
    std::unique_ptr<ArrivalScheduler> FArrivals; // pending re-scans after device arrivals
    int FControlsCamera = -1; // the camera whose controls are bound, -1: none
    std::unique_ptr<ControlValueKeeper> FControlValues; // null while "Keep Control Values" is off
    int FKeepPaused = 0;      // > 0: control writes are the program's own, not kept
    QTimer* FControlValuesSave = nullptr;
    std::unique_ptr<FrameLoop> FFrameLoop;
    std::unique_ptr<CaptureController> FCaptureCtl; // after FFrameLoop: ends the work, then its stream
    // Shared only so the header needs no complete type; the window alone owns it.
    std::shared_ptr<TIPCSrvThread> FPipeServer;
    QMenu* Help1 = nullptr;
    QAction* Information1 = nullptr;
    QAction* Help2 = nullptr;
    // The Help menu's user guide and About box; keeps the update checks' texts and threads.
    std::unique_ptr<AboutController> FAbout;
};

} // namespace lensorva
