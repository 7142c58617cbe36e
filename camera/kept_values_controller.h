// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "camera/control_panel_state.h"
#include "camera/control_value_items.h"
#include "camera/control_values.h"
#include "camera/pause_keeping.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QTimer;
class QWidget;

namespace lensorva {

class ControlValueKeeper;
class ICameraBackend;
class ICameraChoice;
class ILogSink;
struct DeviceControlInfo;

struct KeptValuesOptions {
    // Where the settings file is (see platform/program_paths.h); empty: the defaults.
    QString ConfigFolder;
    QString ExecutablePath;
    // Asks for the file to export to (save: true) or import from; "" when cancelled.
    // Empty: a file dialog.
    std::function<QString(bool save)> ChooseControlValuesFile;
    // Pause between a kept write and saving it (a dragged slider writes often).
    int ControlValuesSaveDelayMs = 500;
};

// Kept control values: each camera's values remembered while "Keep Control Values" is
// on, re-applied when the camera is bound, and carried to and from files. Reads the
// bound camera and the panel's rows from the control panel that owns it; the files
// are named after the entries of the camera list `cameras`.
class KeptValuesController : public QObject {
    Q_OBJECT
public:
    // `dialogParent` parents the file dialogs.
    KeptValuesController(ICameraBackend& backend, ILogSink& log, const ControlBinding& binding, const ControlRows& rows,
                         ControlValueItems items, KeptValuesOptions options, const ICameraChoice& cameras,
                         QWidget& dialogParent, QObject* parent = nullptr);
    ~KeptValuesController() override;

    // Reads the saved "Keep Control Values" choice into the menu item (at start).
    void LoadSetting();
    // Whether values are kept now.
    bool Keeping() const { return FControlValues != nullptr; }
    // What is kept for a catalogue control of the bound camera; nullopt: nothing (or not keeping).
    std::optional<KeptControl> KeptState(bool CameraControl, int Property) const;

    // The menu items' handlers.
    void KeepControlValues1Click();
    void ExportControlValues1Click();
    void ImportControlValues1Click();

    // Binds the kept values of `CameraIndex` (-1: none) and writes to the device already
    // bound in the panel those it does not hold.
    void RestoreControlValues(int CameraIndex);
    // Writes that reach the device: kept unless paused or nothing is bound.
    void KeepControlWrite(bool CameraControl, int Property, int Value, bool Auto);
    void KeepDialogWrite(const DeviceControlInfo& Control, long long Value);
    // After a reset: the defaults it left on the device.
    void KeepResetValues();
    // Control writes made meanwhile are the program's own, not kept.
    [[nodiscard]] PauseKeeping PauseKeepingWrites() { return PauseKeeping(FKeepPaused); }

    // Saves kept values that are still pending.
    void FlushControlValues();

    // Why a profile cannot be saved or loaded now ("" when it can): no path, no camera.
    QString ProfileRequestProblem(const QString& Path) const;
    // Write the bound camera's control values to a file, or apply a file's values to it;
    // false with the reason in `Error`.
    bool SaveControlValuesFile(const QString& Path, QString& Error);
    bool LoadControlValuesFile(const QString& Path, QString& Error);

private:
    ControlValues CurrentControlValues();
    void ScheduleControlValuesSave();
    QString SettingsFile() const;
    template <typename Handler> void ConnectItem(QAction* item, Handler handler);

    ICameraBackend& FBackend;
    ILogSink& FLog;
    const ControlBinding& FBinding;
    const ControlRows& FRows;
    ControlValueItems FItems;
    KeptValuesOptions FOptions;
    const ICameraChoice& FCameras;
    QWidget& FDialogParent;
    std::unique_ptr<ControlValueKeeper> FControlValues; // null while "Keep Control Values" is off
    int FKeepPaused = 0;                                // > 0: control writes are the program's own, not kept
    QTimer* FControlValuesSave = nullptr;
};

} // namespace lensorva
