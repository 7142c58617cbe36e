// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

namespace lensorva::platform {

// One request to a local socket server of this same user, and its response. nullopt,
// with `error` set (an errno value), when nobody answers within `timeoutMs`: no socket,
// a socket nobody listens on, a server of another user (EPERM), or no response in time.
std::optional<std::string> ExchangeWithOwnServer(const std::string& path, const std::string& request, int timeoutMs,
                                                 int& error);

} // namespace lensorva::platform
