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
    if (!QFileInfo::exists(QString::fromStdString(path)))
        return std::vector<std::string>{};
    try {
        std::vector<std::string> names;
        for (const Camera& camera : loadConfig(path).cameras)
            if (camera.name)
                names.push_back(*camera.name);
        return names;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

bool isResourcePath(const std::string& path)
{
    return path.rfind(":", 0) == 0;
}

NameChanges CompareCameraNames(const std::vector<std::string>& before, const std::vector<std::string>& after)
{
    std::vector<std::string> sortedBefore = before;
    std::vector<std::string> sortedAfter = after;
    std::sort(sortedBefore.begin(), sortedBefore.end());
    std::sort(sortedAfter.begin(), sortedAfter.end());
    NameChanges changes;
    std::set_difference(sortedAfter.begin(), sortedAfter.end(), sortedBefore.begin(), sortedBefore.end(),
                        std::back_inserter(changes.arrived));
    std::set_difference(sortedBefore.begin(), sortedBefore.end(), sortedAfter.begin(), sortedAfter.end(),
                        std::back_inserter(changes.removed));
    return changes;
}

FileMonitor::FileMonitor(std::string configPath, QObject* parent)
    : IDeviceMonitor(parent), configPath_(std::move(configPath))
{
    names_ = ReadNames(configPath_).value_or(std::vector<std::string>{});
    if (isResourcePath(configPath_))
        return;
    const QString folder = QFileInfo(QString::fromStdString(configPath_)).absolutePath();
    if (QFileInfo(folder).isDir())
        watcher_.addPath(folder);
    watchFile();
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &FileMonitor::rescan);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &FileMonitor::rescan);
}

bool FileMonitor::isWatching() const
{
    return !watcher_.files().isEmpty() || !watcher_.directories().isEmpty();
}

void FileMonitor::watchFile()
{
    // A file replaced by a rename is a new file: the old watch may still follow the
    // old one, so the watch is renewed each time.
    const QString file = QString::fromStdString(configPath_);
    if (watcher_.files().contains(file))
        watcher_.removePath(file);
    if (QFileInfo::exists(file))
        watcher_.addPath(file);
}

void FileMonitor::rescan()
{
    watchFile();
    const auto names = ReadNames(configPath_);
    if (!names)
        return;
    const NameChanges changes = CompareCameraNames(names_, *names);
    names_ = *names;
    for (size_t i = 0; i < changes.removed.size(); ++i)
        emit deviceRemoved();
    for (size_t i = 0; i < changes.arrived.size(); ++i)
        emit deviceArrived();
}

} // namespace lensorva::simulated
