// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QObject;

namespace lensorva {

// Writes the picture of the view control `Image` to exactly `FileName`, in the format
// its extension names (see SnapshotFormat), at the picture's own resolution; `Quality`
// (1 to 100) is the JPEG quality. False when `Image` is not a view control (nothing is
// written); true once the file has been written whole. Throws TImageFileError, naming
// the file and the cause, when the picture cannot be encoded or written; the file
// that was there before is then left as it was.
bool SaveImageToFile(const QString& FileName, QObject* Image, int Quality);

// Puts the picture of the view control `Image` on the system clipboard at its own
// resolution; does nothing without a control or a picture.
void CopyImageToClipboard(QObject* Image);

} // namespace lensorva
