// lensorva-ctl: sends one JSON request to a running Lensorva and prints its response.
#include "platform/local_socket.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <sys/socket.h>

namespace {

constexpr const char* kSocketName = "CameraControl_IPC_Server";
constexpr std::size_t kMaxRequestBytes = 8191;

enum ExitStatus { kResponse = 0, kNoResponse = 1, kUsageError = 2 };

void PrintUsage(std::ostream& out)
{
    out << "Usage: lensorva-ctl [--socket PATH] [REQUEST]\n"
           "Sends one JSON request to a running Lensorva and prints its response.\n"
           "Without REQUEST the request is read from standard input.\n"
           "\n"
           "  --socket PATH  the program's socket (default: $XDG_RUNTIME_DIR/"
        << kSocketName << ",\n"
           "                 or /tmp/lensorva-<uid>/" << kSocketName << " without XDG_RUNTIME_DIR)\n"
           "  -h, --help     show this help\n"
           "\n"
           "Examples:\n"
           "  lensorva-ctl '{\"Brightness\": 120}'\n"
           "  lensorva-ctl '{\"Resolution\": \"1920x1080\", \"delay_seconds\": 1,\n"
           "                \"save_path\": \"/tmp/shots/a.png\", \"save file\": true}'\n"
           "  echo '{\"command\": \"RESET_DEFAULT\"}' | lensorva-ctl\n"
           "\n"
           "Exit status: 0 a response was printed, 1 no response, 2 usage error.\n";
}

struct Arguments {
    std::optional<std::string> socket;
    std::optional<std::string> request;
    bool help = false;
};

// nullopt after printing what is wrong.
std::optional<Arguments> ParseArguments(int argc, char** argv)
{
    Arguments arguments;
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
        } else if (options && argument.size() > 1 && argument[0] == '-') {
            std::cerr << "lensorva-ctl: unknown option " << argument << "\n";
            return std::nullopt;
        } else if (arguments.request) {
            std::cerr << "lensorva-ctl: one request at a time (quote the JSON text)\n";
            return std::nullopt;
        } else {
            arguments.request = argument;
        }
    }
    if (arguments.socket && arguments.socket->empty()) {
        std::cerr << "lensorva-ctl: --socket needs a path\n";
        return std::nullopt;
    }
    return arguments;
}

// The next message, whatever its length; nullopt at the end of the connection or on an error.
std::optional<std::string> ReceiveMessage(int fd, int& error)
{
    error = 0;
    ssize_t length;
    do
        length = ::recv(fd, nullptr, 0, MSG_PEEK | MSG_TRUNC);
    while (length < 0 && errno == EINTR);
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
    message.resize(static_cast<std::size_t>(received));
    return message;
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<Arguments> arguments = ParseArguments(argc, argv);
    if (!arguments) {
        PrintUsage(std::cerr);
        return kUsageError;
    }
    if (arguments->help) {
        PrintUsage(std::cout);
        return kResponse;
    }
    const std::string request = arguments->request
                                    ? *arguments->request
                                    : std::string(std::istreambuf_iterator<char>(std::cin), {});
    const std::string path = arguments->socket
                                 ? *arguments->socket
                                 : lensorva::platform::SocketPath(lensorva::platform::DefaultSocketFolder().path,
                                                                  kSocketName);

    int error = 0;
    lensorva::platform::UniqueFd fd = lensorva::platform::ConnectLocal(path, error);
    if (!fd) {
        std::cerr << "lensorva-ctl: cannot connect to " << path << ": " << std::strerror(error) << "\n";
        return kNoResponse;
    }
    ssize_t sent;
    do
        sent = ::send(fd.get(), request.data(), request.size(), MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    if (sent < 0) {
        std::cerr << "lensorva-ctl: cannot send the request: " << std::strerror(errno) << "\n";
        return kNoResponse;
    }
    const std::optional<std::string> response = ReceiveMessage(fd.get(), error);
    if (!response) {
        std::cerr << "lensorva-ctl: no response";
        if (request.size() > kMaxRequestBytes)
            std::cerr << " (the request has " << request.size() << " bytes; at most " << kMaxRequestBytes
                      << " are accepted)";
        else if (error)
            std::cerr << ": " << std::strerror(error);
        std::cerr << "\n";
        return kNoResponse;
    }
    std::cout << *response << "\n";
    return kResponse;
}
