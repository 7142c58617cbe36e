// SPDX-License-Identifier: GPL-3.0-or-later
// lensorva-ctl: sends one JSON request to a running Lensorva and prints its response.
#include "ctl_tables.h"
#include "platform/local_socket.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Joined by SocketPath to the default folder to form the socket's path; the usage text prints it
// too.
constexpr const char* kSocketName = "CameraControl_IPC_Server";
// Bounds only a request read from standard input. A request given as an argument or built for a
// table option is sent at any length, and main mentions this limit when such a request gets no
// answer.
constexpr std::size_t kMaxRequestBytes = 8191;
// Long enough for a change of format or an image save on a busy machine.
constexpr double kDefaultTimeoutSeconds = 30;

// kErrorAnswer comes only from a table option printed as a table; with --json the answer is
// printed as received and the status is kResponse.
enum ExitStatus { kResponse = 0, kNoResponse = 1, kUsageError = 2, kErrorAnswer = 3 };

using lensorva::ctl::Query;

// Written to standard error after a usage error and to standard output for --help.
void PrintUsage(std::ostream& out)
{
    out << "Usage: lensorva-ctl [--socket PATH] [--timeout SECONDS] [REQUEST]\n"
           "       lensorva-ctl [OPTIONS] [--json] --list-controls | --get NAME... | --list-cameras\n"
           "       lensorva-ctl [OPTIONS] [--json] --record [PATH] | --stop-recording | --recording\n"
           "Sends one JSON request to a running Lensorva and prints its response.\n"
           "Without REQUEST the request is read from standard input (at most\n"
           "8191 bytes; a longer one is refused as too long).\n"
           "\n"
           "  --socket PATH  the program's socket (default: $XDG_RUNTIME_DIR/"
        << kSocketName
        << ",\n"
           "                 or /tmp/lensorva-<uid>/"
        << kSocketName
        << " without a private XDG_RUNTIME_DIR)\n"
           "  --timeout SECONDS  how long to wait for the response (default "
        << kDefaultTimeoutSeconds
        << "); a request's \"delay_seconds\"\n"
           "                 are added to it\n"
           "  --list-controls  list the bound camera's controls with the values read from it now\n"
           "  --get NAME...  the controls whose name contains each NAME (\"Brightness\", \"Focus\")\n"
           "  --list-cameras list the cameras with their identities and formats (* the chosen one)\n"
           "  --record [PATH]  start recording the capture (to PATH, else a new file in the\n"
           "                 recordings' folder); prints the file's name\n"
           "  --stop-recording  stop recording; prints the file, its frames, drops, length and size\n"
           "  --recording    whether a recording runs, and how far it came\n"
           "  --json         print the answer of the options above as JSON instead of a table or line\n"
           "  -h, --help     show this help\n"
           "\n"
           "Examples:\n"
           "  lensorva-ctl '{\"Brightness\": 120}'\n"
           "  lensorva-ctl '{\"Resolution\": \"1920x1080\", \"delay_seconds\": 1,\n"
           "                \"save_path\": \"/tmp/shots/a.png\", \"save file\": true}'\n"
           "  echo '{\"command\": \"RESET_DEFAULT\"}' | lensorva-ctl\n"
           "  lensorva-ctl --get Brightness Exposure\n"
           "  lensorva-ctl --record ~/Videos/take.mkv\n"
           "\n"
           "The request is sent only to a program of the same user (or root).\n"
           "On a terminal, control characters of the response are shown escaped (\\u001b).\n"
           "Exit status: 0 a response was printed, 1 no response, 2 usage error or a\n"
           "request too long, 3 a table option's answer carried an error (printed on\n"
           "standard error).\n";
}

// Filled by ParseArguments. After its loop, query and request never both hold, names is non-empty
// for --get, and json implies a query.
struct Arguments {
    // When unset, main builds the default path and checks a /tmp fallback folder; a given path
    // skips that check.
    std::optional<std::string> socket;
    std::optional<std::string> request;
    double timeoutSeconds = kDefaultTimeoutSeconds;
    bool help = false;
    Query query = Query::None;
    // For --record it holds at most one path, made absolute.
    std::vector<std::string> names; // of --get
    bool json = false;
};

// A positive, finite number of seconds.
std::optional<double> ParseSeconds(const std::string& text)
{
    char* end = nullptr;
    // errno is cleared first because strtod sets it only on a range error, and a stale value would
    // reject a good number.
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    // strtod alone would accept "" as 0 with end at the terminator, hence the explicit empty test.
    // "2s" stops at 's', "inf" fails isfinite, "1e999" sets ERANGE, and "0" or "-1" fail the sign
    // test, while "1.5" gives 1.5.
    if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(value) || value <= 0)
        return std::nullopt;
    return value;
}

// nullopt after printing what is wrong.
std::optional<Arguments> ParseArguments(int argc, char** argv)
{
    Arguments arguments;
    // Cleared by "--": later arguments are never options, so "--" followed by "-h" makes "-h" a
    // request, a --get name or a --record path.
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (options && argument == "--") {
            options = false;
        } else if (options && (argument == "-h" || argument == "--help")) {
            arguments.help = true;
        } else if (options && argument == "--socket") {
            if (i + 1 >= argc) {
                std::cerr << "lensorva-ctl: --socket needs a path\n";
                return std::nullopt;
            }
            arguments.socket = argv[++i];
        } else if (options && argument.rfind("--socket=", 0) == 0) {
            arguments.socket = argument.substr(9);
        } else if (options && (argument == "--timeout" || argument.rfind("--timeout=", 0) == 0)) {
            std::string text;
            if (argument == "--timeout") {
                if (i + 1 >= argc) {
                    std::cerr << "lensorva-ctl: --timeout needs a number of seconds\n";
                    return std::nullopt;
                }
                text = argv[++i];
            } else {
                // The ten characters of "--timeout=" are skipped.
                text = argument.substr(10);
            }
            const std::optional<double> seconds = ParseSeconds(text);
            if (!seconds) {
                std::cerr << "lensorva-ctl: --timeout needs a positive number of seconds, not \"" << text << "\"\n";
                return std::nullopt;
            }
            arguments.timeoutSeconds = *seconds;
        } else if (options && (argument == "--list-controls" || argument == "--list-cameras" || argument == "--get" ||
                               argument == "--record" || argument == "--stop-recording" || argument == "--recording")) {
            // A second query option is refused, even when it repeats the first.
            if (arguments.query != Query::None) {
                std::cerr << "lensorva-ctl: one of --list-controls, --get, --list-cameras, --record, "
                             "--stop-recording and --recording at a time\n";
                return std::nullopt;
            }
            // The final None is never reached, since this branch is entered only for the six
            // options named.
            arguments.query = argument == "--list-controls"    ? Query::ListControls
                              : argument == "--get"            ? Query::GetControls
                              : argument == "--list-cameras"   ? Query::ListCameras
                              : argument == "--record"         ? Query::StartRecording
                              : argument == "--stop-recording" ? Query::StopRecording
                              : argument == "--recording"      ? Query::RecordingStatus
                                                               : Query::None;
        } else if (options && argument == "--json") {
            arguments.json = true;
        } else if (options && argument.size() > 1 && argument[0] == '-') {
            std::cerr << "lensorva-ctl: unknown option " << argument << "\n";
            return std::nullopt;
        } else if (arguments.query == Query::GetControls) {
            arguments.names.push_back(argument);
        } else if (arguments.query == Query::StartRecording && arguments.names.empty()) {
            // The file to record to, as the program (in another folder) finds it.
            std::string path = argument;
            // A relative path is joined to the working folder, e.g. "take.mkv" in /home/u gives
            // "/home/u/take.mkv"; if getcwd fails the path stays relative.
            if (!path.empty() && path[0] != '/')
                if (char* folder = ::getcwd(nullptr, 0)) {
                    path = std::string(folder) + "/" + path;
                    std::free(folder);
                }
            // names stays empty when --record has no path; a second path finds names non-empty and
            // falls to the next branch.
            arguments.names.push_back(path);
        } else if (arguments.query != Query::None) {
            std::cerr << "lensorva-ctl: no request beside --list-controls or --list-cameras\n";
            return std::nullopt;
        } else if (arguments.request) {
            std::cerr << "lensorva-ctl: one request at a time (quote the JSON text)\n";
            return std::nullopt;
        } else {
            arguments.request = argument;
        }
    }
    if (arguments.query == Query::GetControls && arguments.names.empty()) {
        std::cerr << "lensorva-ctl: --get needs at least one control name\n";
        return std::nullopt;
    }
    // Catches a request that came before the query option, as in '{"Brightness": 1}' --get Focus,
    // which the loop let through.
    if (arguments.query != Query::None && arguments.request) {
        std::cerr << "lensorva-ctl: no request beside --list-controls, --get or --list-cameras\n";
        return std::nullopt;
    }
    if (arguments.json && arguments.query == Query::None) {
        std::cerr << "lensorva-ctl: --json goes with --list-controls, --get, --list-cameras or the recording options\n";
        return std::nullopt;
    }
    // An empty path, from "--socket=" or "--socket ''".
    if (arguments.socket && arguments.socket->empty()) {
        std::cerr << "lensorva-ctl: --socket needs a path\n";
        return std::nullopt;
    }
    return arguments;
}

// Adds up the top-level "delay_seconds" members (any letter case, number or text),
// duplicates included: the server waits for each of them before it answers.
class DelayCollector : public nlohmann::json_sax<nlohmann::json> {
public:
    // Sum of the positive, finite delay values seen so far.
    double Total() const { return FTotal; }

    bool null() override { return Value(std::nullopt); }
    bool boolean(bool) override { return Value(std::nullopt); }
    // Each kind of number reaches Value as a double, so integer and fractional delays add up
    // alike.
    bool number_integer(number_integer_t value) override { return Value(static_cast<double>(value)); }
    bool number_unsigned(number_unsigned_t value) override { return Value(static_cast<double>(value)); }
    bool number_float(number_float_t value, const string_t&) override { return Value(value); }
    bool string(string_t& value) override
    {
        char* end = nullptr;
        const double seconds = std::strtod(value.c_str(), &end);
        // strtod reads a leading number: "2.5" and "2.5s" give 2.5, while "soon" leaves end at the
        // start and counts nothing; leading spaces are skipped.
        return Value(end != value.c_str() ? std::optional<double>(seconds) : std::nullopt);
    }
    bool binary(binary_t&) override { return Value(std::nullopt); }
    bool start_object(std::size_t) override { return Open(); }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(); }
    bool end_array() override { return Close(); }
    bool key(string_t& name) override
    {
        // Each byte goes through unsigned char before tolower, so bytes above 0x7F are not passed
        // as negative values; "Delay_Seconds" becomes "delay_seconds".
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        // Depth 1 is the outer object; the same key inside a nested object or inside an array is
        // at depth 2 or more and is ignored.
        FDelayKey = FDepth == 1 && name == "delay_seconds";
        return true;
    }
    // Returning false stops the parse, so sax_parse returns false and RequestedDelaySeconds drops
    // the partial total.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    // The flag is cleared after every scalar, so only the value that directly follows a delay key
    // counts. Example: {"delay_seconds": 1, "DELAY_SECONDS": "2", "delay_seconds": -3} totals 3,
    // the negative one adding nothing.
    bool Value(std::optional<double> seconds)
    {
        if (FDelayKey && seconds && std::isfinite(*seconds) && *seconds > 0)
            FTotal += *seconds;
        FDelayKey = false;
        return true;
    }
    // Clearing the flag makes an object or array given as the delay count for nothing, and its
    // inner keys sit one level deeper.
    bool Open()
    {
        FDelayKey = false;
        ++FDepth;
        return true;
    }
    bool Close()
    {
        --FDepth;
        return true;
    }

    // FDepth is 0 outside any container and 1 inside the outer object; FDelayKey marks that the
    // last key read at depth 1 was the delay key.
    double FTotal = 0;
    int FDepth = 0;
    bool FDelayKey = false;
};

// main adds the total to --timeout, so a request that asks for waits is given the time to finish
// them.
double RequestedDelaySeconds(const std::string& request)
{
    // Text that is not JSON is answered at once, even when a delay came before the fault.
    DelayCollector collector;
    // Any exception raised while parsing is treated like a parse error: no added wait.
    try {
        return nlohmann::json::sax_parse(request, &collector) ? collector.Total() : 0.0;
    } catch (const std::exception&) {
        return 0.0;
    }
}

// Milliseconds for poll from now to `deadline`; -1 (no limit) when beyond its range.
int MillisecondsUntil(std::chrono::steady_clock::time_point deadline, bool unlimited)
{
    // -1 tells poll to wait without limit.
    if (unlimited)
        return -1;
    // Rounding up keeps 0.3 ms left from becoming 0, which would make poll return at once; a
    // deadline already past clamps to 0 and a value beyond int's range to INT_MAX.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::clamp<long long>(left.count(), 0, INT_MAX));
}

// Why a folder of the shared /tmp must not be trusted with the request; empty when it may.
std::string DistrustedFolder(const std::string& folder)
{
    // The result is read as an errno code; only these three refuse the folder, each with the
    // reason main prints after "will not use".
    switch (lensorva::platform::CheckPrivateFolder(folder)) {
    case ENOTDIR:
        return "it is a link or not a folder";
    case EPERM:
        return "it belongs to another user";
    case EACCES:
        return "its mode is not 0700";
    default:
        return {}; // usable, or missing: then the connection fails and says so
    }
}

// Standard input up to one byte past the request limit: enough to tell a request that
// is too long, without reading an endless input. nullopt when it cannot be read.
std::optional<std::string> ReadRequest(int fd, std::size_t limit)
{
    // One byte beyond the limit is enough to tell: 9000 bytes of input fill all 8192 and main
    // refuses them, while 100 bytes stop at end of file with total 100.
    std::string request(limit + 1, '\0');
    std::size_t total = 0;
    while (total < request.size()) {
        const ssize_t got = ::read(fd, request.data() + total, request.size() - total);
        // A read interrupted by a signal is retried; any other error leaves errno for main to
        // report.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        total += static_cast<std::size_t>(got);
    }
    // Trims the unused tail of the zero-filled buffer.
    request.resize(total);
    return request;
}

// The response as a terminal should show it: control characters (C0, DEL and C1)
// written as JSON escapes, so a response cannot move the cursor, clear the screen or
// retitle the window. The seven the server escapes itself are already escapes.
std::string EscapeControls(const std::string& text)
{
    std::string shown;
    shown.reserve(text.size());
    char escape[8];
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            shown += escape;
        } else if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(text[++i]));
            shown += escape;
        } else {
            // Every other byte, including the rest of multi-byte UTF-8, passes unchanged.
            shown += text[i];
        }
    }
    return shown;
}

// Text of several lines as a terminal should show it: each line's control characters escaped.
std::string EscapeLines(const std::string& text)
{
    std::string shown;
    std::size_t start = 0;
    while (start < text.size()) {
        // find returns npos when no newline is left, which min turns into the end of the text.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        shown += EscapeControls(text.substr(start, end - start));
        // A newline is put back only where one was found: "a\nb\n" gives "a", newline, "b",
        // newline, and the loop ends with start equal to the size.
        if (end < text.size())
            shown += '\n';
        start = end + 1;
    }
    return shown;
}

// The next message, whatever its length; nullopt at the end of the connection or on an error.
std::optional<std::string> ReceiveMessage(int fd, int& error)
{
    // On Linux, for a socket that keeps message boundaries, recv with an empty buffer and MSG_PEEK
    // | MSG_TRUNC returns the whole waiting message's length without consuming it, so the string
    // below is sized to hold all of it.
    error = 0;
    ssize_t length;
    do
        length = ::recv(fd, nullptr, 0, MSG_PEEK | MSG_TRUNC);
    while (length < 0 && errno == EINTR);
    // A length of 0 is the peer closing the connection and leaves error at 0; a negative one
    // passes errno to the caller.
    if (length <= 0) {
        error = length < 0 ? errno : 0;
        return std::nullopt;
    }
    std::string message(static_cast<std::size_t>(length), '\0');
    const ssize_t received = ::recv(fd, message.data(), message.size(), 0);
    if (received < 0) {
        error = errno;
        return std::nullopt;
    }
    // Resized to what the second recv actually copied.
    message.resize(static_cast<std::size_t>(received));
    return message;
}

} // namespace

int main(int argc, char** argv)
{
    // A parse failure has already printed its message; the usage follows on standard error.
    const std::optional<Arguments> arguments = ParseArguments(argc, argv);
    if (!arguments) {
        PrintUsage(std::cerr);
        return kUsageError;
    }
    // Once the arguments parse, --help wins over every other option given with it.
    if (arguments->help) {
        PrintUsage(std::cout);
        return kResponse;
    }
    std::string request;
    // The request comes from the query option first, then the argument, and only without both from
    // standard input.
    if (arguments->query != Query::None) {
        request = lensorva::ctl::QueryRequest(arguments->query, arguments->names);
    } else if (arguments->request) {
        request = *arguments->request;
    } else {
        const std::optional<std::string> input = ReadRequest(STDIN_FILENO, kMaxRequestBytes);
        if (!input) {
            // errno still holds the failing read's code.
            std::cerr << "lensorva-ctl: cannot read the request: " << std::strerror(errno) << "\n";
            return kUsageError;
        }
        if (input->size() > kMaxRequestBytes) {
            std::cerr << "lensorva-ctl: request too long (at most " << kMaxRequestBytes << " bytes)\n";
            return kUsageError;
        }
        request = *input;
    }
    const lensorva::platform::SocketFolder folder = lensorva::platform::DefaultSocketFolder();
    // --socket replaces the default folder and skips the ownership check below.
    const std::string path =
        arguments->socket ? *arguments->socket : lensorva::platform::SocketPath(folder.path, kSocketName);
    // Another user may have made the folder in /tmp first and listen there.
    if (!arguments->socket && folder.privateFallback) {
        if (const std::string reason = DistrustedFolder(folder.path); !reason.empty()) {
            std::cerr << "lensorva-ctl: will not use " << folder.path << ": " << reason << "\n";
            return kNoResponse;
        }
    }

    // The request's own waits come on top of the time-out; a wait beyond poll's range waits as long as needed.
    const double waitSeconds = arguments->timeoutSeconds + RequestedDelaySeconds(request);
    // Example: the default 30 s plus a delay_seconds of 5 gives 35 s, or 35000 ms. Only a wait of
    // about 2147484 s or more reaches INT_MAX ms and counts as unlimited; the deadline is then
    // unused, since MillisecondsUntil returns -1.
    const bool unlimited = waitSeconds * 1000 >= INT_MAX;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(unlimited ? 0 : waitSeconds));

    int error = 0;
    lensorva::platform::UniqueFd fd =
        lensorva::platform::ConnectLocal(path, error, unlimited ? 0 : std::max(1, MillisecondsUntil(deadline, false)));
    if (!fd) {
        std::cerr << "lensorva-ctl: cannot connect to " << path << ": " << std::strerror(error) << "\n";
        return kNoResponse;
    }
    // The request may name files: it goes only to a program of this user or of root.
    const std::optional<uid_t> peer = lensorva::platform::PeerUid(fd.get());
    // A peer whose identity cannot be read is refused as well; root is accepted besides the
    // effective user.
    if (!peer || (*peer != ::geteuid() && *peer != 0)) {
        std::cerr << "lensorva-ctl: " << path << " is served by ";
        if (peer)
            std::cerr << "user id " << *peer;
        else
            std::cerr << "an unknown user";
        std::cerr << ", not by you: request not sent\n";
        return kNoResponse;
    }
    // SO_SNDTIMEO bounds a blocking send by the time left, e.g. 1500 ms becomes 1 s and 500000 µs;
    // with 0 or -1 left no send limit is set.
    const int sendMs = MillisecondsUntil(deadline, unlimited);
    if (sendMs > 0) {
        const timeval limit{sendMs / 1000, (sendMs % 1000) * 1000};
        ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    }
    ssize_t sent;
    // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE that would end the
    // program; EINTR retries.
    do
        sent = ::send(fd.get(), request.data(), request.size(), MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    // A send that runs out of time fails with EAGAIN, reported as ETIMEDOUT.
    if (sent < 0) {
        std::cerr << "lensorva-ctl: cannot send the request: " << std::strerror(errno == EAGAIN ? ETIMEDOUT : errno)
                  << "\n";
        return kNoResponse;
    }
    // poll also wakes on a hang-up or error, which ReceiveMessage then sees as no message.
    pollfd wait{fd.get(), POLLIN, 0};
    int ready;
    do
        ready = ::poll(&wait, 1, MillisecondsUntil(deadline, unlimited));
    while (ready < 0 && errno == EINTR);
    if (ready == 0) {
        // The wait printed includes the request's own delays, not only --timeout.
        std::cerr << "lensorva-ctl: no response within " << waitSeconds << " seconds (see --timeout)\n";
        return kNoResponse;
    }
    // error is reused, now for the receive.
    const std::optional<std::string> response = ReceiveMessage(fd.get(), error);
    if (!response) {
        std::cerr << "lensorva-ctl: no response";
        // An argument or --record request is not bounded by the stdin limit, so its size is shown
        // against that limit.
        if (request.size() > kMaxRequestBytes)
            std::cerr << " (the request has " << request.size() << " bytes; at most " << kMaxRequestBytes
                      << " are accepted)";
        else if (error)
            std::cerr << ": " << std::strerror(error);
        std::cerr << "\n";
        return kNoResponse;
    }
    // Table and errors are collected in strings so that each can be escaped line by line only when
    // its own stream is a terminal.
    if (arguments->query != Query::None && !arguments->json) {
        // Names and labels come from the device: a terminal sees their control characters escaped.
        std::ostringstream table;
        std::ostringstream errors;
        const bool answered = lensorva::ctl::PrintQueryAnswer(arguments->query, *response, table, errors);
        const bool terminal = ::isatty(STDOUT_FILENO);
        std::cout << (terminal ? EscapeLines(table.str()) : table.str());
        std::cerr << (::isatty(STDERR_FILENO) ? EscapeLines(errors.str()) : errors.str());
        // answered is false when PrintQueryAnswer finds no JSON object or an error in it.
        return answered ? kResponse : kErrorAnswer;
    }
    std::cout << (::isatty(STDOUT_FILENO) ? EscapeControls(*response) : *response) << "\n";
    return kResponse;
}
