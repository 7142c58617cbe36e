// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/device_monitor.h"

#include <QFileSystemWatcher>

#include <string>
#include <vector>

namespace lensorva::simulated {

// Watches the simulated-camera file and compares the camera names of each new
// version with the last one: every name that appears is an arrival, every name
// that disappears a removal. The file's folder is watched as well, so editors
// that save by writing a new file and renaming it over the old one still count.
class FileMonitor : public IDeviceMonitor {
    Q_OBJECT
public:
    explicit FileMonitor(std::string configPath, QObject* parent = nullptr);

    // False when neither the file nor its folder can be watched.
    bool IsWatching() const;

private:
    void Rescan();
    void WatchFile();

    std::string FConfigPath;
    QFileSystemWatcher FWatcher;
    std::vector<std::string> FNames;
};

// A Qt resource (":/..."), which is built in and never changes.
bool IsResourcePath(const std::string& path);

// The names that arrived and the names that were removed between two lists,
// counting repeated names one by one.
struct NameChanges {
    std::vector<std::string> arrived;
    std::vector<std::string> removed;
};
NameChanges CompareCameraNames(const std::vector<std::string>& before, const std::vector<std::string>& after);

} // namespace lensorva::simulated
