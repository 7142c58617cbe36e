// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace lensorva {

// Replaces the file at `path` with `bytes`: they are written to a temporary file
// in the same folder, flushed to disk, and only then renamed over the file. On
// any failure the temporary file is removed and the old file stays untouched.
// Where the file system allows, the temporary file has no name until it is
// complete, so even a killed process leaves no partial file behind.
// A symbolic link is followed, so the file it points to is replaced. Only a
// regular file is replaced: a device, FIFO, socket or folder at the path makes
// the write fail without touching it. An existing file keeps its permissions;
// a new one is readable by its owner only.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes);

// For files that must not end up anywhere but at `path` (a secret key, a signature
// beside the file it signs).
struct AtomicWriteOptions {
    // False: a symbolic link at the path makes the write fail; the link and whatever
    // it points to stay untouched.
    bool followLinks = true;
    // The permissions of the written file, set before its first byte; a negative
    // value keeps an existing file's (0600 for a new one).
    int mode = -1;
};
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, const AtomicWriteOptions& options);

} // namespace lensorva
