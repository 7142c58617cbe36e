// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/ipc_fuzz_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace lensorva {
namespace {

// The fuzz target's checks over its corpus, so every build runs them.
TEST(IpcFuzzCorpus, EveryInputKeepsTheInvariants)
{
    const std::filesystem::path corpus = LENSORVA_FUZZ_CORPUS_DIR;
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> data{std::istreambuf_iterator<char>(in), {}};
        EXPECT_EQ(fuzz::CheckIpcInput(data.data(), data.size()), "") << entry.path().filename();
        ++inputs;
    }
    EXPECT_GT(inputs, 0) << "corpus missing at " << corpus;
}

// libFuzzer hands over empty input as a null pointer; the check must not read through it.
TEST(IpcFuzzCorpus, EmptyInputWithoutABuffer)
{
    EXPECT_EQ(fuzz::CheckIpcInput(nullptr, 0), "");
}

} // namespace
} // namespace lensorva
