// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ipc/json_flatten.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace lensorva {

struct TJsonValue;
class TJsonResponse;

// What a named command of a request works with: the whole request (members the flat list
// cannot carry, such as arrays), its members as the flat list (the texts every pass of the
// request reads), the response it adds its members to, and the wait that keeps the window
// responsive (it ends early when the server stops or the client hangs up).
struct RemoteCommandContext {
    const TJsonValue& request;
    const TJsonArrayResult& members;
    TJsonResponse& response;
    std::function<void(uint64_t milliseconds)> wait;
};

// Runs one `"command": "<NAME>"` member; throws TCommandError to end the request with an exception.
using RemoteCommand = std::function<void(RemoteCommandContext&)>;

} // namespace lensorva
