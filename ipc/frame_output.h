#pragma once

#include <QString>
#include <opencv2/core/mat.hpp>

namespace lensorva {

// Writes a frame to `path` in the format its extension names. False when nothing
// usable was written: a folder that cannot be written, an extension without an encoder.
bool WriteFrameFile(const cv::Mat& frame, const QString& path);

} // namespace lensorva
