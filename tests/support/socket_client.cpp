// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/socket_client.h"

#include "platform/local_socket.h"

#include <chrono>
#include <thread>

#include <sys/socket.h>

namespace lensorva::test {

std::optional<std::string> Exchange(const std::string& socketPath, const std::string& request, bool* connected)
{
    int error = 0;
    platform::UniqueFd fd = platform::ConnectLocal(socketPath, error);
    // Set before the early return, so a caller can tell an unreachable server from one that closed
    // without answering.
    if (connected)
        *connected = static_cast<bool>(fd);
    if (!fd)
        return std::nullopt;
    // A test must never hang on a server that does not answer.
    timeval timeout{20, 0};
    ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    // With MSG_NOSIGNAL, a peer that has already closed yields an error return instead of a
    // SIGPIPE that would end the test process.
    if (::send(fd.get(), request.data(), request.size(), MSG_NOSIGNAL) < 0)
        return std::nullopt;
    // MSG_PEEK with MSG_TRUNC leaves the message queued and, on a message-oriented socket, returns
    // its full length, so the buffer below fits it exactly. Zero means the peer closed, and a
    // negative result includes the receive timeout.
    const ssize_t length = ::recv(fd.get(), nullptr, 0, MSG_PEEK | MSG_TRUNC);
    if (length <= 0)
        return std::nullopt;
    std::string response(static_cast<std::size_t>(length), '\0');
    // A read of any other length than the peeked one counts as failure.
    if (::recv(fd.get(), response.data(), response.size(), 0) != length)
        return std::nullopt;
    return response;
}

bool WaitForSocket(const std::string& socketPath, int timeoutMs)
{
    // steady_clock, so a change of the wall clock cannot stretch or cut the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        int error = 0;
        // The descriptor is not kept; only whether a connect succeeded matters.
        if (platform::ConnectLocal(socketPath, error))
            return true;
        // Polls every 10 ms; with timeoutMs of zero or less the loop never runs and the result is
        // false.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace lensorva::test
