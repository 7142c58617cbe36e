// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QString>

#include <memory>
#include <optional>

namespace lensorva {

// Downloads from the update server land only in a folder of our own, never beside
// the program: <cache folder>/updates, mode 0700, owned by us and no link.
QString UpdateFolderIn(const QString& cacheFolder);

// Creates it when missing (and the cache folder above it); nullopt with the reason
// in `error` when it cannot be made or is not ours.
std::optional<QString> PrepareUpdateFolder(const QString& cacheFolder, QString* error = nullptr);

// True when `path` is free or holds a regular file that may be replaced; a link,
// folder or any other kind of file keeps its name.
bool MayTakeName(const QString& path);

// A download on its way: a new file of mode 0600 under a temporary name in the
// update folder. It is removed again unless Commit gave it its real name.
class PendingDownload {
public:
    // nullptr when no file can be made in `folder` (with the reason in `error`).
    static std::unique_ptr<PendingDownload> Create(const QString& folder, QString* error = nullptr);
    ~PendingDownload();
    PendingDownload(const PendingDownload&) = delete;
    PendingDownload& operator=(const PendingDownload&) = delete;

    QFile& File() { return FFile; }
    QString TemporaryPath() const { return FTemporaryPath; }
    // Flushes the file and renames it to `name` in its folder; false (the file
    // then removed) when `name` is taken by anything but a regular file.
    bool Commit(const QString& name, QString* error = nullptr);

private:
    PendingDownload(QString folder, QString temporaryPath, int fd);

    QString FFolder;
    QString FTemporaryPath;
    QFile FFile;
    bool FCommitted = false;
};

} // namespace lensorva
