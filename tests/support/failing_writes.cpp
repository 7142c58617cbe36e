// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/failing_writes.h"

namespace lensorva::test {

FailingWrites::FailingWrites(rlim_t bytes)
{
    getrlimit(RLIMIT_FSIZE, &saved_);
    // The limit signals the process by default; a failed write is what we want.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

FailingWrites::~FailingWrites()
{
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
}

} // namespace lensorva::test
