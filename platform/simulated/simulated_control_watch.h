// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/camera_controls.h"
#include "platform/control_watch.h"
#include "platform/simulated/simulated_controls.h"

#include <QFileSystemWatcher>

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace lensorva::simulated {

struct Config;

// A simulated camera's controls as other programs change them: an edit of a control's
// "value" or "auto" in the camera file while the program runs is such a change. The
// camera then holds what the file says, and the change is reported.
class ControlWatch final : public IControlWatch {
    Q_OBJECT
public:
    ControlWatch(std::string configPath, std::string cameraKey, std::shared_ptr<ControlStore> store,
                 QObject* parent = nullptr);

private:
    using Held = std::map<std::pair<bool, int>, ControlState>; // (camera-control group, property)
    // What the file says the camera holds; nullopt when it cannot be read or lacks the camera.
    std::optional<Held> ReadHeld() const;
    void Rescan();

    std::string FConfigPath;
    std::string FCameraKey;
    std::shared_ptr<ControlStore> FStore;
    QFileSystemWatcher FWatcher;
    Held FHeld;
};

} // namespace lensorva::simulated
