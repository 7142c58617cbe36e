// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/unique_fd.h"

#include <QObject>
#include <QString>

class QSocketNotifier;

namespace lensorva {

// Files of one folder that were written: modified, closed after being open for writing
// (also by a process that ended), or renamed into the folder (an atomic save). Reads
// inotify on the thread that made it; nothing runs while nothing happens there.
class FolderEvents : public QObject {
    Q_OBJECT
public:
    explicit FolderEvents(const QString& folder, QObject* parent = nullptr);
    ~FolderEvents() override;
    // False when the folder cannot be watched.
    bool IsWatching() const { return FNotifier != nullptr; }

signals:
    // `name`: the file's name inside the folder.
    void FileWritten(const QString& name);

private:
    void ReadEvents();

    platform::UniqueFd FFd;
    QSocketNotifier* FNotifier = nullptr;
};

} // namespace lensorva
