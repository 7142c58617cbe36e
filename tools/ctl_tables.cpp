// SPDX-License-Identifier: GPL-3.0-or-later
#include "ctl_tables.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>

namespace lensorva::ctl {

namespace {

using nlohmann::ordered_json;

// Renders one JSON cell: null as "-", strings without quotes, booleans as on and off, and numbers,
// arrays and objects as compact JSON, so 5 gives 5 and ["a"] gives ["a"].
std::string Text(const ordered_json& value)
{
    if (value.is_null())
        return "-";
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_boolean())
        return value.get<bool>() ? "on" : "off";
    return value.dump();
}

// Columns as wide as their widest cell, two blanks apart; the last one is not padded.
void PrintTable(const std::vector<std::vector<std::string>>& rows, std::ostream& out)
{
    // Rows may differ in length: widths grows to the longest row seen before it is indexed, and an
    // empty row adds nothing.
    std::vector<std::size_t> widths;
    for (const auto& row : rows)
        for (std::size_t i = 0; i < row.size(); ++i) {
            widths.resize(std::max(widths.size(), row.size()));
            widths[i] = std::max(widths[i], row[i].size());
        }
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            // Each cell but the last is padded to its column's width plus two blanks, so for a
            // width of 5 the cell "ab" is followed by 5 blanks and no line ends in blanks.
            if (i + 1 < row.size())
                line += std::string(widths[i] - row[i].size() + 2, ' ');
        }
        out << line << "\n";
    }
}

void PrintControls(const ordered_json& controls, std::ostream& out)
{
    // One row per control under the header. A missing field comes through as null and shows as
    // "-", and a missing "inactive" counts as active.
    std::vector<std::vector<std::string>> rows{
        {"NAME", "TYPE", "VALUE", "MIN", "MAX", "STEP", "DEFAULT", "AUTO", "STATE"}};
    std::vector<std::string> menus;
    for (const ordered_json& control : controls) {
        rows.push_back({Text(control.value("name", ordered_json())), Text(control.value("type", ordered_json())),
                        Text(control.value("value", ordered_json())), Text(control.value("min", ordered_json())),
                        Text(control.value("max", ordered_json())), Text(control.value("step", ordered_json())),
                        Text(control.value("default", ordered_json())), Text(control.value("auto", ordered_json())),
                        control.value("inactive", false) ? "inactive" : "active"});
        // Menus are printed only when "menu" is an array. Each becomes one line after the table,
        // for example "gain:  0 = Off  1 = On".
        if (const auto menu = control.find("menu"); menu != control.end() && menu->is_array()) {
            std::ostringstream lines;
            lines << Text(control.value("name", ordered_json())) << ":";
            for (const ordered_json& item : *menu)
                lines << "  " << Text(item.value("value", ordered_json())) << " = "
                      << Text(item.value("label", ordered_json()));
            menus.push_back(lines.str());
        }
    }
    PrintTable(rows, out);
    // The Menus section is printed only when some control has one.
    if (!menus.empty()) {
        out << "\nMenus:\n";
        for (const std::string& line : menus)
            out << "  " << line << "\n";
    }
}

// How far a recording came, in one line's words.
std::string Progress(const ordered_json& recording)
{
    // Missing fields show as "-", so a partial answer still gives one full line.
    std::ostringstream line;
    line << Text(recording.value("path", ordered_json())) << ": " << Text(recording.value("frames", ordered_json()))
         << " frames, " << Text(recording.value("dropped", ordered_json())) << " dropped, "
         << Text(recording.value("duration_s", ordered_json())) << " s, "
         << Text(recording.value("bytes", ordered_json())) << " bytes";
    return line.str();
}

void PrintRecording(Query query, const ordered_json& recording, std::ostream& out)
{
    // Start lists the recording's settings, and stop reports what was recorded. A status answer
    // prints progress only when "active" is true; a missing flag reads as not recording.
    if (query == Query::StartRecording)
        out << "Recording to " << Text(recording.value("path", ordered_json())) << " ("
            << Text(recording.value("codec", ordered_json())) << ", " << Text(recording.value("width", ordered_json()))
            << "x" << Text(recording.value("height", ordered_json())) << ", "
            << Text(recording.value("fps", ordered_json())) << " fps)\n";
    else if (query == Query::StopRecording)
        out << "Recorded " << Progress(recording) << "\n";
    else if (recording.value("active", false))
        out << "Recording " << Progress(recording) << "\n";
    else
        out << "Not recording\n";
}

void PrintCameras(const ordered_json& cameras, std::ostream& out)
{
    // The selected camera is marked with "*". Its first format shares its row, and each further
    // format gets its own row with blank cells, so the formats line up under FORMATS; no formats
    // shows "-".
    std::vector<std::vector<std::string>> rows{{"", "INDEX", "NAME", "IDENTITY", "FORMATS"}};
    for (const ordered_json& camera : cameras) {
        const ordered_json formats = camera.value("formats", ordered_json::array());
        std::vector<std::string> row{
            camera.value("selected", false) ? "*" : "", Text(camera.value("index", ordered_json())),
            Text(camera.value("name", ordered_json())), Text(camera.value("identity", ordered_json())),
            formats.empty() ? "-" : Text(formats.front())};
        rows.push_back(row);
        for (std::size_t i = 1; i < formats.size(); ++i)
            rows.push_back({"", "", "", "", Text(formats[i])});
    }
    PrintTable(rows, out);
}

// The top level's "Status" texts in order: an answer may carry several, which a parsed
// object would fold into its last.
struct StatusCollector : nlohmann::json_sax<nlohmann::json> {
    // Every top-level Status string, in the order it appears in the text.
    std::vector<std::string> statuses;
    // The last key seen at depth 1. It is kept until the next top-level key, and nested keys never
    // change it.
    std::string lastKey;
    // Nesting depth: 1 inside the top-level object. Strings inside arrays or objects under
    // "Status" sit at depth 2 and are not collected.
    int depth = 0;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    // A string counts only as the direct value of a top-level "Status" key.
    bool string(string_t& text) override
    {
        if (depth == 1 && lastKey == "Status")
            statuses.push_back(text);
        return true;
    }
    bool binary(binary_t&) override { return true; }
    // The increment always gives at least 1, so these return true and let the parse go on;
    // returning false would stop sax_parse.
    bool start_object(std::size_t) override { return ++depth > 0; }
    bool end_object() override { return --depth >= 0; }
    bool start_array(std::size_t) override { return ++depth > 0; }
    bool end_array() override { return --depth >= 0; }
    bool key(string_t& name) override
    {
        if (depth == 1)
            lastKey = name;
        return true;
    }
    // Returning false stops the parse; statuses collected before the error are kept.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};

} // namespace

std::string QueryRequest(Query query, const std::vector<std::string>& names)
{
    // Builds a single-command request. ordered_json keeps "command" first, and Query::None gives
    // "{}".
    ordered_json request = ordered_json::object();
    switch (query) {
    case Query::ListControls:
        request["command"] = "LIST_CONTROLS";
        break;
    case Query::GetControls:
        request["command"] = "GET_CONTROLS";
        // The names go out as an array even when the list is empty.
        request["names"] = names;
        break;
    case Query::ListCameras:
        request["command"] = "LIST_CAMERAS";
        break;
    case Query::StartRecording:
        request["command"] = "START_RECORDING";
        // Only the first name is sent as the record path; any further names are ignored.
        if (!names.empty())
            request["record_path"] = names.front();
        break;
    case Query::StopRecording:
        request["command"] = "STOP_RECORDING";
        break;
    case Query::RecordingStatus:
        request["command"] = "RECORDING_STATUS";
        break;
    case Query::None:
        break;
    }
    return request.dump();
}

bool PrintQueryAnswer(Query query, const std::string& response, std::ostream& out, std::ostream& err)
{
    // With exceptions turned off, text that is not JSON parses to a discarded value, which is not
    // an object, so it lands in the error branch.
    const ordered_json answer = ordered_json::parse(response, nullptr, false);
    if (!answer.is_object()) {
        err << "lensorva-ctl: the answer is no JSON object: " << response << "\n";
        return false;
    }
    bool failed = false;
    StatusCollector collector;
    // The return value of sax_parse is ignored: the text already parsed as an object above, and
    // the collector adds only what it finds.
    nlohmann::json::sax_parse(response, &collector);
    for (const std::string& status : collector.statuses) {
        // A prefix test: "OK" and "OK ..." pass, while "ok" or any other text fails. Every failing
        // status is printed before returning, not only the first.
        if (status.rfind("OK", 0) != 0) {
            err << "lensorva-ctl: " << status << "\n";
            failed = true;
        }
    }
    // An answer without any Status passes this check and is printed.
    if (failed)
        return false;
    // The recording queries read "Recording" and the camera list reads "Cameras"; every other
    // query, None included, prints "Controls".
    if (query == Query::StartRecording || query == Query::StopRecording || query == Query::RecordingStatus)
        PrintRecording(query, answer.value("Recording", ordered_json::object()), out);
    else if (query == Query::ListCameras)
        PrintCameras(answer.value("Cameras", ordered_json::array()), out);
    else
        PrintControls(answer.value("Controls", ordered_json::array()), out);
    return true;
}

} // namespace lensorva::ctl
