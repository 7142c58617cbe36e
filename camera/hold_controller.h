// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "camera/control_hold.h"
#include "platform/camera_backend.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QAction;

namespace lensorva {

class ICameraBackend;
class IControlWatch;
class ILogSink;

// The window's watch of the bound camera's controls: changes made by other programs
// (or the camera) are shown, and with "Hold Kept Values" on, kept values are set back.
class HoldController : public QObject {
    Q_OBJECT
public:
    // `item`: the menu's "Hold Kept Values" check item; `settingsFile` gives Settings.ini's path.
    HoldController(ICameraBackend& backend, ILogSink& log, QAction& item, std::function<QString()> settingsFile,
                   HoldRules rules, QObject* parent = nullptr);
    ~HoldController() override;

    // Reads the saved choice into the menu item (at start).
    void LoadSetting();
    void HoldKeptValues1Click();
    bool Holding() const;

    // Watches camera `index` (-1: none) through the groups the panel bound; `kept` tells
    // what is kept for it now.
    void Bind(int index, const QString& cameraName, const CameraControlInterfaces& controls, KeptLookup kept);

signals:
    // The device's control changed outside the panel (or was set back): show what it holds.
    void DeviceChanged(bool cameraControl, int property);

private:
    void MakeHold();

    ICameraBackend& FBackend;
    ILogSink& FLog;
    QAction& FItem;
    std::function<QString()> FSettingsFile;
    HoldRules FRules;
    QString FCameraName;
    CameraControlInterfaces FControls;
    KeptLookup FKept;
    std::unique_ptr<IControlWatch> FWatch;
    std::unique_ptr<ControlHold> FHold; // while holding, for the camera bound
};

} // namespace lensorva
