// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/simulated/simulated_control_watch.h"

#include "platform/simulated/simulated_config.h"

#include <QFileInfo>

namespace lensorva::simulated {

// The first snapshot is taken here so the first Rescan reports only what differs from it. If the
// file cannot be read now, the snapshot starts empty and the first good read reports every held
// control.
ControlWatch::ControlWatch(std::string configPath, std::string cameraKey, std::shared_ptr<ControlStore> store,
                           QObject* parent)
    : IControlWatch(parent), FConfigPath(std::move(configPath)), FCameraKey(std::move(cameraKey)),
      FStore(std::move(store))
{
    FHeld = ReadHeld().value_or(Held{});
    const QFileInfo file(QString::fromStdString(FConfigPath));
    // The folder too: an editor that saves by renaming a new file over the old one.
    FWatcher.addPath(file.absolutePath());
    FWatcher.addPath(file.absoluteFilePath());
    connect(&FWatcher, &QFileSystemWatcher::fileChanged, this, &ControlWatch::Rescan);
    connect(&FWatcher, &QFileSystemWatcher::directoryChanged, this, &ControlWatch::Rescan);
}

// Keys are rebuilt with the same per-name occurrence count as elsewhere, so a camera is matched by
// serial or by its position among cameras of its name. Nameless cameras are skipped without
// counting, and the first match wins.
std::optional<ControlWatch::Held> ControlWatch::ReadHeld() const
{
    Config config;
    try {
        config = LoadConfig(FConfigPath);
    } catch (const std::exception&) {
        return std::nullopt; // half written, or gone
    }
    std::map<std::string, int> seen;
    for (const Camera& camera : config.cameras) {
        if (!camera.name || CameraKey(camera, seen[*camera.name]++) != FCameraKey)
            continue;
        Held held;
        for (const bool cameraControl : {false, true}) {
            const auto group = cameraControl ? ControlGroupKind::CameraControl : ControlGroupKind::VideoProcAmp;
            const int count = cameraControl ? int{CameraControlPropertyCount} : int{VideoProcAmpPropertyCount};
            for (int property = 0; property < count; ++property)
                if (const auto state = HeldState(camera, group, property))
                    held[{cameraControl, property}] = *state;
        }
        return held;
    }
    return std::nullopt;
}

void ControlWatch::Rescan()
{
    const QString file = QString::fromStdString(FConfigPath);
    // The file is added back when it exists but is no longer watched, as after a save that
    // replaced it, since the watcher follows the old file.
    if (!FWatcher.files().contains(QFileInfo(file).absoluteFilePath()) && QFileInfo::exists(file))
        FWatcher.addPath(QFileInfo(file).absoluteFilePath());
    const std::optional<Held> held = ReadHeld();
    // An unreadable file, such as one half written, leaves the snapshot as it was, so it does not
    // count as a change.
    if (!held)
        return;
    const Held before = std::exchange(FHeld, *held);
    // Only controls the new file holds are compared; one whose "value" and "auto" were removed is
    // not reported and the store keeps its last state.
    for (const auto& [control, state] : *held) {
        const auto old = before.find(control);
        if (old != before.end() && old->second == state)
            continue;
        const auto group = control.first ? ControlGroupKind::CameraControl : ControlGroupKind::VideoProcAmp;
        FStore->Put({FCameraKey, group, control.second}, {state.Value, state.Flags});
        emit Changed(control.first, control.second);
    }
}

} // namespace lensorva::simulated
