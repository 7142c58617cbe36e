// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace lensorva::test {

// Processes events until `condition` holds or `timeoutMs` has passed; returns the
// condition's last value.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

// Processes events for `ms` milliseconds.
void ProcessEventsFor(int ms);

} // namespace lensorva::test
