#pragma once

#include <QByteArray>
#include <QString>

namespace lensorva {

// Replaces the file at `path` with `bytes`: they are written to a temporary file
// in the same folder, flushed to disk, and only then renamed over the file. On
// any failure the temporary file is removed and the old file stays untouched.
// A symbolic link is followed, so the file it points to is replaced. An existing
// file keeps its permissions; a new one is readable by its owner only.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace lensorva
