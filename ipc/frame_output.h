#pragma once

#include <QString>
#include <opencv2/core/mat.hpp>

namespace lensorva {

// Writes a frame to `path` in the format its extension names (any case): the
// formats OpenCV encodes, and ".gif" through the snapshot's GIF writer. Encoded in
// memory and written whole or not at all; a target that is not a regular file is
// refused. False when nothing was written: no encoder for the extension, a folder
// that cannot be written, a full disk, a target that is not a file.
bool WriteFrameFile(const cv::Mat& frame, const QString& path);

} // namespace lensorva
