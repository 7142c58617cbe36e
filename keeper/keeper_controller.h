// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "camera/control_hold.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <map>
#include <memory>
#include <string>

namespace lensorva {

class FolderEvents;
class ICameraBackend;
class IDeviceMonitor;
class ILogSink;
class KeptCamera;

struct KeeperOptions {
    // Where the settings file is (see platform/program_paths.h); empty: the defaults.
    QString ConfigFolder;
    QString ExecutablePath;
    // The folder of the windows' camera claims (see platform/camera_claim.h); empty:
    // no window is asked about, every camera is the keeper's.
    QString ClaimFolder;
    // A camera just plugged in is looked at after this pause (its node may not be ready).
    int ArrivalDelayMs = 2000;
    HoldRules Hold;
};

// The background keeper: the program without a window. Watches the cameras and, while
// "Keep Control Values" is on, writes each camera's kept values when it appears and when
// the keeper starts, again when its kept file changes, and holds them against other
// programs while "Hold Kept Values" is on. A camera that a window has bound is the
// window's; the keeper takes it back when the window lets it go. Sleeps between events.
class KeeperController : public QObject {
    Q_OBJECT
public:
    KeeperController(ICameraBackend& backend, ILogSink& log, KeeperOptions options, QObject* parent = nullptr);
    ~KeeperController() override;

    // Starts watching and takes every camera listed now.
    void Start();

private:
    void ReadSettings();
    void Rescan();
    void SettingsWritten(const QString& name);
    void KeptFileWritten(const QString& name);
    void ClaimWritten(const QString& name);

    ICameraBackend& FBackend;
    ILogSink& FLog;
    KeeperOptions FOptions;
    QString FSettingsFile;
    QString FValuesFolder;
    bool FKeep = false;
    bool FHold = false;
    std::unique_ptr<IDeviceMonitor> FMonitor;
    QTimer FArrival;
    std::unique_ptr<FolderEvents> FSettingsEvents;
    std::unique_ptr<FolderEvents> FValuesEvents;
    std::unique_ptr<FolderEvents> FClaimEvents;
    std::map<std::string, std::unique_ptr<KeptCamera>> FCameras; // by camera id
};

} // namespace lensorva
