// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/http_test_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <stdexcept>

namespace lensorva::test {

namespace {

// Serves fixed HTTP/1.0 answers on a loopback port for tests. The constructor binds a free port
// and starts Serve on its own thread, which accepts connections and hands each to a worker thread
// running Answer; the destructor wakes Serve through a pipe and joins every thread. One mutex
// guards the routes, the request log, the abandoned count and both flags, and released_ wakes held
// answers (on Release or shutdown) and drip-fed bodies (on shutdown only). Status codes outside
// the switch get the generic reason text.
const char* Reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}

// send may write less than asked, so this loops until all is out; MSG_NOSIGNAL makes a closed peer
// give an error instead of SIGPIPE, and any error or zero return gives false.
bool SendAll(int fd, const std::string& text)
{
    size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

HttpTestServer::HttpTestServer()
{
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed address leaves port 0, so the kernel picks a free port, which getsockname then
    // reads back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(stopPipe_, O_CLOEXEC) != 0)
        throw std::runtime_error("test HTTP server cannot listen");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

HttpTestServer::~HttpTestServer()
{
    {
        const std::lock_guard lock(mutex_);
        // stopping_ is set under the lock before the notify, so held answers and drip waits see it
        // and return.
        stopping_ = true;
    }
    released_.notify_all();
    (void)!::write(stopPipe_[1], "x", 1);
    // Serve is joined first because it is the only thread that appends to workers_.
    thread_.join();
    for (std::thread& worker : workers_)
        worker.join();
    ::close(listener_);
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
}

std::string HttpTestServer::BaseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

void HttpTestServer::Set(const std::string& path, Response response)
{
    const std::lock_guard lock(mutex_);
    // A later Set for the same path replaces the earlier answer; an answer already being sent
    // keeps the copy it took.
    routes_[path] = std::move(response);
}

void HttpTestServer::Release()
{
    {
        const std::lock_guard lock(mutex_);
        // The flag stays set, so requests that arrive after Release are not held at all.
        releasedFlag_ = true;
    }
    released_.notify_all();
}

std::vector<std::string> HttpTestServer::Requests() const
{
    const std::lock_guard lock(mutex_);
    return requests_;
}

int HttpTestServer::CountFor(const std::string& path) const
{
    int count = 0;
    for (const std::string& target : Requests())
        count += target.substr(0, target.find('?')) == path ? 1 : 0;
    return count;
}

void HttpTestServer::Serve()
{
    for (;;) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        // A failed poll, such as one cut short by a signal, is simply retried.
        if (::poll(fds, 2, -1) < 0)
            continue;
        if (fds[1].revents)
            return;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // A client that never finishes its request cannot hold the server's shutdown.
        timeval timeout{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        // Only this thread appends to workers_ while the server runs, so the vector needs no lock.
        workers_.emplace_back([this, fd] {
            Answer(fd);
            ::close(fd);
        });
    }
}

int HttpTestServer::AbandonedAnswers() const
{
    const std::lock_guard lock(mutex_);
    return abandoned_;
}

bool HttpTestServer::SendBody(int fd, const Response& response)
{
    if (response.dripMs <= 0)
        return SendAll(fd, response.body);
    for (const char byte : response.body) {
        if (!SendAll(fd, std::string(1, byte)))
            return false;
        std::unique_lock lock(mutex_);
        // The predicate holds only when stopping_ is set, so each byte waits dripMs unless the
        // server shuts down; Release does not cut the drip short.
        if (released_.wait_for(lock, std::chrono::milliseconds(response.dripMs), [this] { return stopping_; }))
            return false;
    }
    return true;
}

void HttpTestServer::Answer(int fd)
{
    std::string request;
    char buffer[4096];
    // Reads until the blank line that ends the headers and ignores any body; a client that closes
    // or stays silent past the 5-second timeout gets no answer.
    while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        request.append(buffer, static_cast<size_t>(n));
    }
    // The target is the text between the first two spaces of the request line: "GET /v?a=1
    // HTTP/1.1" gives "/v?a=1".
    const size_t start = request.find(' ') + 1;
    const std::string target = request.substr(start, request.find(' ', start) - start);
    const std::string path = target.substr(0, target.find('?'));

    Response response{404, "missing", {}, false};
    {
        std::unique_lock lock(mutex_);
        // Every request is logged, also one for a path with no answer set.
        requests_.push_back(target);
        if (const auto found = routes_.find(path); found != routes_.end())
            response = found->second;
        // Waiting releases the mutex, so Set, Release and other connections go on while this one
        // is held.
        if (response.hold)
            released_.wait(lock, [&] { return releasedFlag_ || stopping_; });
        if (stopping_)
            return;
    }
    std::string head = "HTTP/1.0 " + std::to_string(response.status) + " " + Reason(response.status) + "\r\n";
    // A declared length lets a test announce, say, 100 bytes and send a 10-byte body.
    const long long length =
        response.declaredLength >= 0 ? response.declaredLength : static_cast<long long>(response.body.size());
    head += "Content-Length: " + std::to_string(length) + "\r\nConnection: close\r\n";
    if (!response.location.empty())
        head += "Location: " + response.location + "\r\n";
    // A failed head or body counts as abandoned, and so does a drip ended by shutdown.
    if (!SendAll(fd, head + "\r\n") || !SendBody(fd, response)) {
        const std::lock_guard lock(mutex_);
        ++abandoned_;
        return;
    }
    ::shutdown(fd, SHUT_WR);
    // Let the client read everything before the socket closes.
    while (::recv(fd, buffer, sizeof buffer, 0) > 0) { }
}

} // namespace lensorva::test
