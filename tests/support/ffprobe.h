// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <string>
#include <vector>

namespace lensorva::test {

// What ffprobe reads in a video file.
struct ProbedVideo {
    bool read = false;      // ffprobe could open it
    std::string formatName; // "matroska,webm"
    std::string codecName;  // "mjpeg", "h264", "ffv1"
    int width = 0;
    int height = 0;
    double durationSeconds = 0; // the container's, 0 when it tells none
    std::vector<double> times;  // presentation times of the frames (or packets) read, in order
    std::string error;          // what ffprobe wrote to its error output
};

// Reads `path` with ffprobe. `decode`: the frames as decoded (in presentation order);
// otherwise only the packets, as a player reading a cut file would find them.
ProbedVideo ProbeVideo(const QString& path, bool decode = true);

// Whether the times strictly increase.
bool StrictlyIncreasing(const std::vector<double>& times);

} // namespace lensorva::test
