// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/node_holders.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace lensorva {
namespace {

namespace fs = std::filesystem;

// A /proc of processes, each with the files its descriptors name.
struct FakeProc {
    QTemporaryDir dir;
    fs::path root = dir.path().toStdString();

    void Process(const std::string& pid, const std::string& comm, const std::vector<std::string>& files)
    {
        fs::create_directories(root / pid / "fd");
        std::ofstream(root / pid / "comm") << comm << "\n";
        int fd = 3;
        for (const std::string& file : files)
            fs::create_symlink(file, root / pid / "fd" / std::to_string(fd++));
    }
};

TEST(NodeHolders, TheProcessesWhoseDescriptorsNameTheNodeOtherThanThisOne)
{
    FakeProc proc;
    proc.Process("4242", "cheese", {"/dev/null", "/dev/video0", "socket:[1234]"});
    proc.Process("17", "guvcview", {"/dev/video0"});
    proc.Process("900", "other", {"/dev/video10", "/dev/video"});        // a name that only begins the same
    proc.Process(std::to_string(getpid()), "lensorva", {"/dev/video0"}); // this program's own probe
    proc.Process("self", "lensorva", {"/dev/video0"});                   // not a pid
    fs::create_directories(proc.root / "31337");                         // no fd folder to read (another user's)

    const std::vector<NodeHolder> holders = ProcessesHolding("/dev/video0", proc.root.string());
    ASSERT_EQ(holders.size(), 2u);
    EXPECT_EQ(holders[0].pid, 17);
    EXPECT_EQ(holders[0].command, "guvcview");
    EXPECT_EQ(holders[1].pid, 4242);
    EXPECT_EQ(holders[1].command, "cheese");

    EXPECT_TRUE(ProcessesHolding("/dev/video3", proc.root.string()).empty());
    EXPECT_TRUE(ProcessesHolding("/dev/video0", (proc.root / "missing").string()).empty());
}

} // namespace
} // namespace lensorva
