// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ffprobe.h"

#include <QProcess>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace lensorva::test {

// Runs ffprobe on the first video stream of a file and turns its JSON output into a ProbedVideo:
// the container's name and duration, the codec, the size, and the presentation times of decoded
// frames or, without decoding, of packets. StrictlyIncreasing then checks such a list of times for
// order. A result has read set only when ffprobe exited with 0 and reported at least one stream,
// and error holds ffprobe's error output either way.
ProbedVideo ProbeVideo(const QString& path, bool decode)
{
    ProbedVideo video;
    QProcess probe;
    const QString entries = decode ? QStringLiteral("frame=pts_time") : QStringLiteral("packet=pts_time");
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                 QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                 QStringLiteral("format=format_name,duration:stream=codec_name,width,height:") + entries,
                 QStringLiteral("-of"), QStringLiteral("json"), path});
    // Waits at most a minute; on timeout nothing is read and read stays false.
    if (!probe.waitForFinished(60000)) {
        video.error = "ffprobe did not finish";
        return video;
    }
    video.error = probe.readAllStandardError().toStdString();
    // With exceptions turned off, bad output parses to a discarded value instead of throwing, and
    // that value is checked just below.
    const nlohmann::json result = nlohmann::json::parse(probe.readAllStandardOutput().toStdString(), nullptr, false);
    if (probe.exitCode() != 0 || result.is_discarded() || !result.contains("streams") || result["streams"].empty())
        return video;
    video.read = true;
    const auto& stream = result["streams"][0];
    video.codecName = stream.value("codec_name", "");
    video.width = stream.value("width", 0);
    video.height = stream.value("height", 0);
    if (result.contains("format")) {
        video.formatName = result["format"].value("format_name", "");
        // ffprobe gives the duration as a string such as "12.345000", hence stod; the "0" default
        // covers a container that states none.
        video.durationSeconds = std::stod(result["format"].value("duration", "0"));
    }
    // The list's key follows the entries asked for above: frame entries come back under "frames",
    // packet entries under "packets".
    const char* list = decode ? "frames" : "packets";
    if (result.contains(list))
        for (const auto& item : result[list])
            if (item.contains("pts_time"))
                video.times.push_back(std::stod(item["pts_time"].get<std::string>()));
    return video;
}

bool StrictlyIncreasing(const std::vector<double>& times)
{
    // adjacent_find looks for the first pair where the later time is not above the earlier, so {0,
    // 0.04, 0.04} fails, while an empty or one-item list passes.
    return std::adjacent_find(times.begin(), times.end(), [](double a, double b) { return b <= a; }) == times.end();
}

} // namespace lensorva::test
