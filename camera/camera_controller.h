#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <string>

namespace lensorva {

class ArrivalScheduler;
class ICameraBackend;
class IDeviceMonitor;
class ILogSink;
class TCameraComboBox;
class TFormatListBox;

// What the camera and format lists ask of the window's other features.
// A hook left empty does nothing (and `capturing` reads as false).
struct CameraHooks {
    std::function<bool()> capturing;
    std::function<void()> stopCapture;
    // Starts capturing the camera and format selected in the lists.
    std::function<void()> startCapture;
    std::function<void(int cameraIndex)> loadCameraControls;
    // The stable id of the camera whose controls are bound (empty: none), and the news
    // that it now stands at another position of the list.
    std::function<std::string()> boundCameraId;
    std::function<void(int cameraIndex)> cameraMoved;
    // Selects the format last used with the selected camera and starts it.
    std::function<void()> startWithSavedResolution;
    // Restores the window's placement and the last session.
    std::function<void()> loadSettings;
};

struct CameraDelays {
    // After stopping a capture, before the operator's next camera is opened.
    int cameraSwitchMs = 1000;
    // After a camera arrives, before the cameras are listed again.
    int arrivalRescanMs = 2000;
};

// The camera list, the format list of the selected camera, and the re-scan when
// a camera is plugged in. Owns the behaviour of the two lists handed to it.
class CameraController : public QObject {
    Q_OBJECT
public:
    CameraController(ICameraBackend& backend, ILogSink& log, TCameraComboBox& cbCamera, TFormatListBox& lbDetail,
                     CameraDelays delays, CameraHooks hooks, QObject* parent = nullptr);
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
    const IDeviceMonitor* deviceMonitor() const { return FDevNotifyHandle.get(); }

private:
    void connectLists();
    bool capturing() const;
    void loadCameraControls(int index);
    // The list position of the camera of a stable id; -1 when it is not listed (or the id is empty).
    int positionOf(const std::string& id);
    std::string boundCameraId() const;

    ICameraBackend& backend_;
    ILogSink& log_;
    TCameraComboBox& cbCamera_;
    TFormatListBox& lbDetail_;
    CameraDelays delays_;
    CameraHooks hooks_;
    bool closed_ = false;
    // The stable id of the selected camera, taken when it was selected: what a new list
    // keeps selected, wherever that camera now stands.
    std::string selectedId_;
    std::unique_ptr<IDeviceMonitor> FDevNotifyHandle;
    // Declared last: its workers end before the rest of the controller goes.
    std::unique_ptr<ArrivalScheduler> FArrivals; // pending re-scans after device arrivals
};

} // namespace lensorva
