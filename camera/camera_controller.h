// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "camera/camera_choice.h"

#include <QObject>

#include <memory>
#include <string>
#include <vector>

namespace lensorva {

class ArrivalScheduler;
class IBoundControls;
class ICameraBackend;
class ICaptureControl;
class IDeviceMonitor;
class ILogSink;
class TCameraComboBox;
class TFormatListBox;

// The window's kept session, as the camera list restores it.
class ICameraSession {
public:
    virtual ~ICameraSession() = default;
    // Selects the format last used with the selected camera and starts it.
    virtual void StartWithSavedResolution() = 0;
    // Restores the window's placement and the last session.
    virtual void LoadSettings() = 0;
};

struct CameraDelays {
    // After stopping a capture, before the operator's next camera is opened.
    int cameraSwitchMs = 1000;
    // After a camera arrives, before the cameras are listed again.
    int arrivalRescanMs = 2000;
};

// The camera list, the format list of the selected camera, and the re-scan when
// a camera is plugged in. Owns the behaviour of the two lists handed to it; stops and
// starts `capture`, binds `controls` to the selected camera and restores `session`.
class CameraController : public QObject, public ICameraSwitch {
    Q_OBJECT
public:
    CameraController(ICameraBackend& backend, ILogSink& log, TCameraComboBox& cbCamera, TFormatListBox& lbDetail,
                     CameraDelays delays, ICaptureControl& capture, IBoundControls& controls, ICameraSession& session,
                     QObject* parent = nullptr);
    ~CameraController() override;

    // --- camera list and format list ---
    // Fills the camera list, selecting the first camera, without raising a change.
    void EnumerateCameras();
    // Lists the cameras again, keeping the bound camera selected wherever it now stands
    // (else the selected position while it exists), and shows that camera's formats and
    // controls.
    void Action_EnumExecute();
    // The operator chose another camera (or typed into the list).
    void cbCameraChange();
    void ListCameraFormats(int Index);
    // Starts the selected format, and logs its position and text.
    void lbDetailDblClick();
    void lbDetailKeyUp(int Key);
    // Capture started (from the list, the session or a request): with the selected format.
    void CaptureStarted();
    // ICameraSwitch
    void SwitchCamera(int index) override;
    void StartFormat(int index) override;

    // --- hot-plug ---
    void RegisterUSBNotification();
    void WMDeviceChange(unsigned EventCode);
    void RescanAfterArrival();
    // Lists the cameras again after one was unplugged, so that no entry stands for
    // another camera; the bound camera stays selected wherever it now stands, and
    // when it was the one unplugged, nothing is selected (its controls answer that
    // the camera is gone).
    void RefreshAfterRemoval();
    // Stops listening and drops the re-scans still pending; arrivals after this
    // are logged but start nothing.
    void CloseDeviceNotification();

    // The device monitor; null when registration failed or after closing.
    const IDeviceMonitor* DeviceMonitor() const { return FDevNotifyHandle.get(); }

signals:
    // The camera list was filled again; `count` cameras are in it.
    void CamerasListed(int count);
    // A hint for the status bar: a single click on another format while capturing
    // switches nothing, and says how to.
    void FormatHint(const QString& text);

private:
    void ConnectLists();
    // The list position of the camera of a stable id; -1 when it is not listed (or the id is empty).
    int PositionOf(const std::string& id);
    std::string SelectedId() const;

    ICameraBackend& FBackend;
    ILogSink& FLog;
    TCameraComboBox& FCbCamera;
    TFormatListBox& FLbDetail;
    CameraDelays FDelays;
    ICaptureControl& FCapture;
    IBoundControls& FControls;
    ICameraSession& FSession;
    bool FClosed = false;
    // The stable ids of the list's entries as it was filled, and of the selected camera
    // when it went missing from the list: what a new list keeps selected, wherever that
    // camera now stands.
    std::vector<std::string> FListedIds;
    std::string FMissingId;
    int FStartedRow = -1; // the format list's entry the capture was last started with
    std::unique_ptr<IDeviceMonitor> FDevNotifyHandle;
    // Declared last: its workers end before the rest of the controller goes.
    std::unique_ptr<ArrivalScheduler> FArrivals; // pending re-scans after device arrivals
};

} // namespace lensorva
