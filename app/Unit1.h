// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/form_components.h"
#include "app/form_options.h"
#include "platform/camera_backend.h"
#include "platform/log_sink.h"

#include <QMainWindow>

#include <memory>

namespace lensorva {

class TClientArea;
class TJsonResponse;
class TLogMemo;
class TPointerPosition;
class TSidePanelControl;
class Wiring;
enum class TDragState;
struct TJsonValue;

// The main window: makes and lays out its widgets, hands them to the controllers (made
// and wired to each other in app/wiring), and forwards its handlers to them.
class TForm1 : public QMainWindow, public ILogSink, private TForm1Components {
    Q_OBJECT
public:
    TForm1(std::shared_ptr<ICameraBackend> backend, TForm1Options options = {}, QWidget* parent = nullptr);
    ~TForm1() override;
    // --- application shell ---
    void AddLog(const QString& Msg) override;
    void Exit1Click(QObject* Sender = nullptr);
    // --- settings ---
    void SaveSettings();
    void LoadSettings();
    // --- side panel ---
    void tmrAnimateTimer();
    void BitBtn_PinClick(QObject* Sender = nullptr);
    // --- camera list and format list ---
    void Action_EnumExecute(QObject* Sender = nullptr);
    void Device2Click(QObject* Sender = nullptr);
    void cbCameraChange(QObject* Sender = nullptr);
    void lbDetailDblClick(QObject* Sender = nullptr);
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
    void Action_Reset_to_DefaultExecute(QObject* Sender = nullptr);
    void Action_ShowNativePropertyDialogExecute(QObject* Sender = nullptr);
    void Action_One_click_PimpleExecute(QObject* Sender = nullptr);
    // --- remote control ---
    // One request of the local socket (GUI thread); throws to end it with an error.
    void HandleIPCCommand(const TJsonValue& Req, TJsonResponse& Res);
    // --- view and export ---
    void image1DragOver(QObject* Sender, QObject* Source, int X, int Y, TDragState State, bool& Accept);
    // Every key release of the window, whichever widget has the focus.
    void FormKeyUp(QObject* Sender, int Key, Qt::KeyboardModifiers Shift);
    void SaveImage1Click(QObject* Sender = nullptr);
    void CopyImagetoClipboard1Click(QObject* Sender = nullptr);
    // --- about ---
    void Information1Click(QObject* Sender = nullptr);
    void Help2Click(QObject* Sender = nullptr);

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
    // The side panel's animation, which follows the mouse.
    void CreateSidePanelMotion();
    void LayoutClientArea();
    void PlaceSidePanel();
    void PlaceScrollBox();

    std::shared_ptr<ICameraBackend> FBackend;
    TForm1Options FOptions;
    TClientArea* FClientArea = nullptr;
    QScrollArea* FSideScroll = nullptr;      // holds pnlSide; scrolls it when the window is short
    TPointerPosition* FPointer = nullptr;    // where the panel's animation looks for the mouse
    TSidePanelControl* FSidePanel = nullptr; // when the panel opens and closes
    TLogMemo* FLogMemo = nullptr;            // Memo_log itself
    bool FClosed = false;
    std::unique_ptr<Wiring> FControllers; // the features' controllers, wired to each other
};

} // namespace lensorva
