// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

namespace lensorva::test {

// One exchange with the remote-control server: connects, sends `request` as one message
// and reads one message back. nullopt when the server closed without a response, or
// when it could not be reached (then `connected` is false).
std::optional<std::string> Exchange(const std::string& socketPath, const std::string& request,
                                    bool* connected = nullptr);

// Waits until the socket file accepts connections (bounded); false when it never did.
bool WaitForSocket(const std::string& socketPath, int timeoutMs);

} // namespace lensorva::test
