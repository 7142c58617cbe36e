// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/folder_events.h"

#include <QFile>
#include <QSet>
#include <QSocketNotifier>

#include <cstring>

#include <sys/inotify.h>
#include <unistd.h>

namespace lensorva {

FolderEvents::FolderEvents(const QString& folder, QObject* parent) : QObject(parent)
{
    // Non-blocking, so ReadEvents can drain with read() until it returns -1 instead of hanging on
    // the last call.
    FFd.reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!FFd)
        return;
    const QByteArray name = QFile::encodeName(folder);
    if (::inotify_add_watch(FFd.get(), name.constData(), IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_ONLYDIR) < 0) {
        // Closes the descriptor and makes no notifier, so IsWatching() stays false; IN_ONLYDIR
        // makes a path that is not a directory fail here.
        FFd.reset();
        return;
    }
    FNotifier = new QSocketNotifier(FFd.get(), QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &FolderEvents::ReadEvents);
}

FolderEvents::~FolderEvents()
{
    delete FNotifier; // before the descriptor it watches closes
    FNotifier = nullptr;
}

void FolderEvents::ReadEvents()
{
    // Aligned for the first header; later ones follow names of any length, so each is copied out
    // with memcpy.
    alignas(inotify_event) char buffer[8192];
    QStringList names;
    for (;;) {
        const ssize_t length = ::read(FFd.get(), buffer, sizeof buffer);
        if (length <= 0)
            break;
        // An event is its header plus `len` NUL-padded name bytes; the name is cut at the first
        // NUL with strnlen.
        for (ssize_t offset = 0; offset + static_cast<ssize_t>(sizeof(inotify_event)) <= length;) {
            inotify_event event;
            std::memcpy(&event, buffer + offset, sizeof event);
            // Events of the folder itself carry no name and are skipped.
            if (event.len > 0) {
                const char* text = buffer + offset + sizeof(inotify_event);
                const QString file = QFile::decodeName(QByteArray(text, static_cast<int>(strnlen(text, event.len))));
                if (!names.contains(file))
                    names << file;
            }
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
        }
    }
    // Several events of one file in one read count once.
    for (const QString& file : names)
        emit FileWritten(file);
}

} // namespace lensorva
