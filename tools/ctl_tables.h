// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace lensorva::ctl {

// The read-back questions lensorva-ctl asks for its table options, and the recording
// commands it answers in one line each.
enum class Query { None, ListControls, GetControls, ListCameras, StartRecording, StopRecording, RecordingStatus };

// The request of a question ("names": the fragments of --get; the path of --record, if any).
std::string QueryRequest(Query query, const std::vector<std::string>& names);

// Prints the answer to a question as a table on `out` and its error statuses on `err`;
// false when the answer is no JSON object or carries an error.
bool PrintQueryAnswer(Query query, const std::string& response, std::ostream& out, std::ostream& err);

} // namespace lensorva::ctl
