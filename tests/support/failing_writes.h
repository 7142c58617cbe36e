// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace lensorva::test {

// While it lives, every write of this process to a regular file beyond `bytes`
// fails, as on a full disk (also for root, whom file modes do not stop).
class FailingWrites {
public:
    explicit FailingWrites(rlim_t bytes = 0);
    ~FailingWrites();
    FailingWrites(const FailingWrites&) = delete;
    FailingWrites& operator=(const FailingWrites&) = delete;

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

} // namespace lensorva::test
