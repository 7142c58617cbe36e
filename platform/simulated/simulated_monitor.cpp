// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/simulated/simulated_monitor.h"

#include "platform/simulated/simulated_config.h"

#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace lensorva::simulated {

namespace {

// The named cameras of the file; no cameras when it is absent, nullopt while it
// cannot be parsed (an editor half-way through writing it).
std::optional<std::vector<std::string>> ReadNames(const std::string& path)
{
    // An absent file lists no cameras, so deleting it reports every camera as removed.
    if (!QFileInfo::exists(QString::fromStdString(path)))
        return std::vector<std::string>{};
    try {
        std::vector<std::string> names;
        // Cameras without a name are skipped and never count as arrivals or removals.
        for (const Camera& camera : LoadConfig(path).cameras)
            if (camera.name)
                names.push_back(*camera.name);
        return names;
    } catch (const std::exception&) {
        // Returning nullopt makes Rescan keep its last list. A half-written file therefore does
        // not report every camera as removed and then arrived again.
        return std::nullopt;
    }
}

} // namespace

bool IsResourcePath(const std::string& path)
{
    // Only a leading colon counts: ":/cams.json" is a resource, while "a:b" is not.
    return path.rfind(":", 0) == 0;
}

NameChanges CompareCameraNames(const std::vector<std::string>& before, const std::vector<std::string>& after)
{
    std::vector<std::string> sortedBefore = before;
    std::vector<std::string> sortedAfter = after;
    std::sort(sortedBefore.begin(), sortedBefore.end());
    std::sort(sortedAfter.begin(), sortedAfter.end());
    NameChanges changes;
    // Set difference on sorted lists counts repeats one by one. With before {A, A} and after {A,
    // A, A, B}, the arrivals are {A, B} and nothing is removed.
    std::set_difference(sortedAfter.begin(), sortedAfter.end(), sortedBefore.begin(), sortedBefore.end(),
                        std::back_inserter(changes.arrived));
    std::set_difference(sortedBefore.begin(), sortedBefore.end(), sortedAfter.begin(), sortedAfter.end(),
                        std::back_inserter(changes.removed));
    return changes;
}

FileMonitor::FileMonitor(std::string configPath, QObject* parent)
    : IDeviceMonitor(parent), FConfigPath(std::move(configPath))
{
    // A file that cannot be parsed at construction counts as holding no cameras.
    FNames = ReadNames(FConfigPath).value_or(std::vector<std::string>{});
    // A resource gets no watch and no connections, so this monitor never emits and IsWatching is
    // false.
    if (IsResourcePath(FConfigPath))
        return;
    const QString folder = QFileInfo(QString::fromStdString(FConfigPath)).absolutePath();
    // Watching the folder catches the file being created, or replaced by a rename, while no file
    // watch exists.
    if (QFileInfo(folder).isDir())
        FWatcher.addPath(folder);
    WatchFile();
    connect(&FWatcher, &QFileSystemWatcher::fileChanged, this, &FileMonitor::Rescan);
    // Changes to other files in the folder also call Rescan. It then finds the same names and
    // emits nothing.
    connect(&FWatcher, &QFileSystemWatcher::directoryChanged, this, &FileMonitor::Rescan);
}

bool FileMonitor::IsWatching() const
{
    return !FWatcher.files().isEmpty() || !FWatcher.directories().isEmpty();
}

void FileMonitor::WatchFile()
{
    // A file replaced by a rename is a new file: the old watch may still follow the
    // old one, so the watch is renewed each time.
    const QString file = QString::fromStdString(FConfigPath);
    if (FWatcher.files().contains(file))
        FWatcher.removePath(file);
    if (QFileInfo::exists(file))
        FWatcher.addPath(file);
}

void FileMonitor::Rescan()
{
    WatchFile();
    const auto names = ReadNames(FConfigPath);
    // An unparsable version is ignored; the next change of the file tries again.
    if (!names)
        return;
    const NameChanges changes = CompareCameraNames(FNames, *names);
    FNames = *names;
    // The signals carry no names: one is emitted for each name, removals first.
    for (size_t i = 0; i < changes.removed.size(); ++i)
        emit DeviceRemoved();
    for (size_t i = 0; i < changes.arrived.size(); ++i)
        emit DeviceArrived();
}

} // namespace lensorva::simulated
