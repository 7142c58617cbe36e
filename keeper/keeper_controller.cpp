// SPDX-License-Identifier: GPL-3.0-or-later
#include "keeper/keeper_controller.h"

#include "camera/hold_setting.h"
#include "keeper/kept_camera.h"
#include "platform/camera_backend.h"
#include "platform/camera_claim.h"
#include "platform/device_monitor.h"
#include "platform/folder_events.h"
#include "platform/ini_file.h"
#include "platform/log_sink.h"
#include "platform/program_paths.h"

#include <QDir>
#include <QFileInfo>

#include <set>

namespace lensorva {

KeeperController::KeeperController(ICameraBackend& backend, ILogSink& log, KeeperOptions options, QObject* parent)
    : QObject(parent), FBackend(backend), FLog(log), FOptions(std::move(options))
{
    // Both paths are derived once and stay fixed for the controller's lifetime.
    FSettingsFile = SettingsFileFor(FOptions.ConfigFolder, ProgramFilePath(FOptions.ExecutablePath));
    FValuesFolder = ControlValuesFolderBeside(FSettingsFile);
    // Single shot: each arrival restarts the timer, so a burst of arrivals leads to one Rescan
    // after the last one.
    FArrival.setSingleShot(true);
    connect(&FArrival, &QTimer::timeout, this, &KeeperController::Rescan);
}

KeeperController::~KeeperController() = default;

void KeeperController::Start()
{
    // Watched before they are read, so nothing written in between goes unseen.
    QDir().mkpath(FValuesFolder);
    // The settings file's folder is watched, not the file itself, and SettingsWritten filters
    // events by file name.
    FSettingsEvents = std::make_unique<FolderEvents>(QFileInfo(FSettingsFile).path());
    connect(FSettingsEvents.get(), &FolderEvents::FileWritten, this, &KeeperController::SettingsWritten);
    FValuesEvents = std::make_unique<FolderEvents>(FValuesFolder);
    connect(FValuesEvents.get(), &FolderEvents::FileWritten, this, &KeeperController::KeptFileWritten);
    // Without a claim folder there is no claim watcher. Cameras then get an empty claim path and
    // are never left to a window.
    if (!FOptions.ClaimFolder.isEmpty()) {
        FClaimEvents = std::make_unique<FolderEvents>(FOptions.ClaimFolder);
        connect(FClaimEvents.get(), &FolderEvents::FileWritten, this, &KeeperController::ClaimWritten);
    }
    FMonitor = FBackend.CreateMonitor();
    if (FMonitor) {
        connect(FMonitor.get(), &IDeviceMonitor::DeviceArrived, this,
                [this] { FArrival.start(std::max(0, FOptions.ArrivalDelayMs)); });
        // A removal rescans at once, so the unplugged camera's KeptCamera is destroyed and lets go
        // of its device.
        connect(FMonitor.get(), &IDeviceMonitor::DeviceRemoved, this, &KeeperController::Rescan);
    } else {
        FLog.AddLog(QStringLiteral("Cameras plugged in later are not noticed: no device monitor"));
    }
    // Read before the first Rescan so that every camera's first Update uses the current settings.
    ReadSettings();
    FLog.AddLog(QStringLiteral("Keeper started: keeping values %1, holding them %2")
                    .arg(FKeep ? QStringLiteral("on") : QStringLiteral("off"),
                         FHold ? QStringLiteral("on") : QStringLiteral("off")));
    Rescan();
}

void KeeperController::ReadSettings()
{
    const std::optional<IniFile> ini = IniFile::Load(FSettingsFile);
    // Keeping is on only for exactly 1. A missing or unreadable file turns both keeping and
    // holding off.
    FKeep = ini && ini->ReadInteger(QStringLiteral("Controls"), QStringLiteral("KeepControlValues"), 0) == 1;
    FHold = ini && ReadHoldSetting(*ini);
}

void KeeperController::Rescan()
{
    const std::vector<std::string> names = FBackend.CameraNames();
    const std::vector<std::string> ids = FBackend.CameraIds();
    std::set<std::string> listed;
    // Names and ids are parallel lists, and only the range both cover is used.
    for (size_t index = 0; index < names.size() && index < ids.size(); ++index) {
        const std::string& id = ids[index];
        // An empty id is skipped. A repeated id is skipped too, so the first position that lists
        // it wins.
        if (id.empty() || !listed.insert(id).second)
            continue;
        const int position = static_cast<int>(index);
        if (const auto known = FCameras.find(id); known != FCameras.end()) {
            // A known camera keeps its applied values and its hold; only its index changes.
            known->second->MovedTo(position);
            continue;
        }
        KeptCameraPlace place{position, id, QString::fromStdString(names[index]),
                              QString::fromStdString(FBackend.CameraIdentity(position))};
        const QString claim = FOptions.ClaimFolder.isEmpty() ? QString() : CameraClaimPath(FOptions.ClaimFolder, id);
        auto camera =
            std::make_unique<KeptCamera>(FBackend, FLog, std::move(place), FValuesFolder, claim, FOptions.Hold);
        // A new camera has no values yet, so this Update applies the kept file even though reread
        // is false.
        camera->Update(FKeep, FHold, false);
        FCameras.emplace(id, std::move(camera));
    }
    // Unplugged: plugged in again, it starts afresh (a hold given up is held again).
    std::erase_if(FCameras, [&](const auto& entry) { return !listed.contains(entry.first); });
}

void KeeperController::SettingsWritten(const QString& name)
{
    // Any other file written in the configuration folder is ignored.
    if (name != QFileInfo(FSettingsFile).fileName())
        return;
    const bool keep = FKeep;
    const bool hold = FHold;
    ReadSettings();
    // A rewrite that changes neither setting leaves the cameras alone, so values are not applied
    // again.
    if (keep == FKeep && hold == FHold)
        return;
    FLog.AddLog(QStringLiteral("Keeping values %1, holding them %2")
                    .arg(FKeep ? QStringLiteral("on") : QStringLiteral("off"),
                         FHold ? QStringLiteral("on") : QStringLiteral("off")));
    for (auto& [id, camera] : FCameras)
        camera->Update(FKeep, FHold, false);
}

void KeeperController::KeptFileWritten(const QString& name)
{
    for (auto& [id, camera] : FCameras)
        if (camera->KeptFileName() == name)
            camera->Update(FKeep, FHold, true);
}

void KeeperController::ClaimWritten(const QString& name)
{
    for (auto& [id, camera] : FCameras)
        if (QFileInfo(camera->ClaimPath()).fileName() == name)
            camera->Update(FKeep, FHold, false);
}

} // namespace lensorva
