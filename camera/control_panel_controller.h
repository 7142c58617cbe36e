// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "camera/bound_controls.h"
#include "camera/control_hold.h"
#include "camera/control_panel_state.h"
#include "camera/kept_values_controller.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QLabel;
class QListWidget;
class QSlider;
class QWidget;

namespace lensorva {

class CameraClaim;
class HoldController;
class ICameraBackend;
class ICameraChoice;
class ILogSink;
class IStatusPanels;
class TCameraSettingsDialog;

struct ControlPanelOptions {
    // Runs the camera settings dialog; empty: modally.
    std::function<void(TCameraSettingsDialog&)> RunCameraSettingsDialog;
    KeptValuesOptions KeptValues;
    // Where the window claims the camera it has bound (see platform/camera_claim.h), so
    // the background keeper leaves it alone; empty: no claim.
    QString CameraClaimFolder;
    HoldRules Hold;
};

// The control panel: binds the selected camera's two control groups, lists them in the
// parameter list, keeps a row per control in step with the device and writes what the
// operator changes. Also the reset to defaults and the camera settings dialog. Owns
// the kept values, which follow every write made here. Reads the camera list from `cameras`.
class ControlPanelController : public QObject, public IBoundControls {
    Q_OBJECT
public:
    // `window` parents the dialogs and this controller.
    ControlPanelController(ICameraBackend& backend, ILogSink& log, IStatusPanels& status, QListWidget& params,
                           ControlValueItems valueItems, ControlPanelOptions options, const ICameraChoice& cameras,
                           QWidget& window);
    ~ControlPanelController() override;

    // Creates the rows in `panel` (once), each column below its "Auto" header, and
    // connects them to their handlers.
    const ControlRows& BuildRows(QWidget& panel, QLabel& videoProcAmpHeader, QLabel& cameraControlHeader);
    const ControlRows& Rows() const { return FRows; }
    // Reads the saved choices (kept values, unsupported rows shown) at start.
    void LoadSettings();
    // The panel's "Show unsupported controls" box changed: saved at once, rows placed again.
    void ShowUnsupportedClick();

    void LoadCameraControls(int CameraIndex) override;
    void SetVideoProcAmpValue(int Property, int Value, bool Auto);
    void SetCameraControlValue(int Property, int Value, bool Auto);
    // The rows' handlers; `Sender` is the slider or box, its tag the row.
    void VideoProcAmpTrackBarChange(QObject* Sender);
    void CameraControlTrackBarChange(QObject* Sender);
    void VideoProcAmpAutoClick(QObject* Sender);
    void CameraControlAutoClick(QObject* Sender);
    // One operation on a row, from any source: the value clamped and snapped to the row
    // (or the mode), the row shown, and one write to the device.
    void ApplyRowValue(bool CameraGroup, int Property, int Value);
    void ApplyRowMode(bool CameraGroup, int Property, bool Automatic);
    // Shows on a row what the device holds, writing nothing (a change made outside the panel).
    void ShowDeviceValue(bool CameraGroup, int Property, const ControlState& State);
    // Puts a row back to a value and mode the device held, in one write.
    void RestoreRow(bool CameraGroup, int Property, const ControlState& State);
    void ResetToDefault();
    void ShowSettingsDialog();

    // The bound camera (-1: none) and its groups (null: the camera lacks one).
    int BoundCamera() const { return FBinding.camera; }
    // The bound camera's stable id (see ICameraBackend::cameraId); empty: none.
    const std::string& BoundCameraId() const override { return FBinding.cameraId; }
    // The bound camera is now at another position of the camera list.
    void CameraMoved(int CameraIndex) override;
    // A camera is bound and its device is still there.
    bool BoundCameraConnected() const;
    const std::shared_ptr<IControlInterface>& VideoProcAmp() const { return FBinding.videoProcAmp; }
    const std::shared_ptr<IControlInterface>& CameraControl() const { return FBinding.cameraControl; }

    KeptValuesController& KeptValues() { return *FKeptValues; }
    HoldController& Hold() { return *FHold; }

signals:
    // After every binding and move: whether a listed camera is bound now (it may lack
    // controls); a bound camera unplugged is no longer listed.
    void CameraBound(bool bound);

private:
    struct Row {
        QSlider* slider;
        QCheckBox* box;
        QString name;
    };
    Row RowOf(bool CameraGroup, int Property) const;
    void WriteRow(bool CameraGroup, int Property, int Value, bool Auto);
    void ShowBoundControls();
    void ShowControlsAfterDialog();
    // Watches the bound groups for changes made outside the panel.
    void WatchBoundControls();
    void ShowDeviceChange(bool CameraGroup, int Property);
    // Places the rows for what the bound camera supports (PlaceControlRows) and the
    // lists below the lowest row.
    void LayoutRows();
    void ShowDialogWrite(const DeviceControlInfo& control, long long value);
    QString SettingsFile() const;

    ICameraBackend& FBackend;
    ILogSink& FLog;
    IStatusPanels& FStatus;
    QListWidget& FParams;
    ControlPanelOptions FOptions;
    const ICameraChoice& FCameras;
    QWidget& FWindow;
    ControlRows FRows;
    QWidget* FPanel = nullptr;
    QCheckBox* FShowUnsupported = nullptr;
    ControlBinding FBinding;
    // Reads FBinding and FRows: declared after them, so it ends first.
    std::unique_ptr<KeptValuesController> FKeptValues;
    std::unique_ptr<HoldController> FHold; // reads the kept values: ends before them
    std::unique_ptr<CameraClaim> FClaim;   // of the bound camera
};

} // namespace lensorva
