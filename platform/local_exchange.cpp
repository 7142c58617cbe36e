// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/local_exchange.h"

#include "platform/local_socket.h"

#include <cerrno>
#include <chrono>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lensorva::platform {

namespace {

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // The result is clamped to 0 because poll treats a negative time-out as an endless wait; an
    // expired deadline then polls once and returns at once.
    return left > 0 ? static_cast<int>(left) : 0;
}

} // namespace

std::optional<std::string> ExchangeWithOwnServer(const std::string& path, const std::string& request, int timeoutMs,
                                                 int& error)
{
    // The deadline is taken before connecting, so the wait for the answer only gets whatever time
    // the connect left.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    error = 0;
    UniqueFd fd = ConnectLocal(path, error, timeoutMs);
    if (!fd)
        return std::nullopt;
    // Another user's program must not learn of us, nor we take its answer for our own window's.
    const std::optional<uid_t> peer = PeerUid(fd.get());
    if (!peer || *peer != ::geteuid()) {
        error = EPERM;
        return std::nullopt;
    }
    ssize_t sent;
    do
        sent = ::send(fd.get(), request.data(), request.size(), MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    if (sent < 0) {
        error = errno;
        return std::nullopt;
    }
    for (;;) {
        pollfd wait{fd.get(), POLLIN, 0};
        const int ready = ::poll(&wait, 1, MillisecondsLeft(deadline));
        // After an interrupt, the loop polls again with the time that is left until the deadline.
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            error = ready == 0 ? ETIMEDOUT : errno;
            return std::nullopt;
        }
        break;
    }
    // A peek with MSG_TRUNC returns the whole length of the next message without consuming it, so
    // the buffer can be sized exactly. A length of 0 means the peer closed, which is reported as
    // ECONNRESET.
    const ssize_t length = ::recv(fd.get(), nullptr, 0, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
    if (length <= 0) {
        error = length < 0 ? errno : ECONNRESET;
        return std::nullopt;
    }
    std::string response(static_cast<std::size_t>(length), '\0');
    // poll has already reported data, so this read must not block.
    const ssize_t received = ::recv(fd.get(), response.data(), response.size(), MSG_DONTWAIT);
    if (received < 0) {
        error = errno;
        return std::nullopt;
    }
    response.resize(static_cast<std::size_t>(received));
    return response;
}

} // namespace lensorva::platform
