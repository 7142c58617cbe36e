// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer entry: raw requests as a client could send them.
#include "fuzz/ipc_fuzz_check.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string failure = lensorva::fuzz::CheckIpcInput(data, size);
    if (!failure.empty()) {
        std::fprintf(stderr, "ipc_request_fuzz: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
