// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/v4l2/device_identity.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>

namespace lensorva {
namespace {

namespace fs = std::filesystem;

// A folder standing in for /dev: video nodes (plain files) and udev's v4l/by-id and
// v4l/by-path links to them, relative as udev makes them.
class DeviceIdentityTest : public testing::Test {
protected:
    // SetUp builds a fake /dev inside the temporary folder: the two udev link folders and four
    // empty node files. No video9 is ever created, so a link to it is left dangling.
    void SetUp() override
    {
        root = fs::path(dir.path().toStdString());
        fs::create_directories(root / "v4l/by-id");
        fs::create_directories(root / "v4l/by-path");
        for (const char* node : {"video0", "video2", "video4", "video6"})
            QFile(QString::fromStdString((root / node).string())).open(QIODevice::WriteOnly);
    }
    // The link target is "../../node". Seen from v4l/<folder>/name, that resolves back to
    // root/node, which is the relative form udev writes.
    void Link(const std::string& folder, const std::string& name, const std::string& node)
    {
        fs::create_symlink(fs::path("../..") / node, root / "v4l" / folder / name);
    }
    // Passes the node path and the v4l folder. The expected answers are "by-id/…" or "by-path/…"
    // relative to that folder, or an empty string when no link points at the node.
    std::string Identity(const std::string& node)
    {
        return v4l2::StableDeviceLink((root / node).string(), (root / "v4l").string());
    }

    QTemporaryDir dir;
    fs::path root;
};

TEST_F(DeviceIdentityTest, TheSerialLinkWinsThenThePortThenNothing)
{
    // video0 gets both a by-id and a by-path link, and its expected answer is by-id. video2 has
    // only a port link, video4 only a serial link, video6 none.
    Link("by-id", "usb-046d_Brio_A1B2-video-index0", "video0");
    Link("by-path", "pci-0000:00:14.0-usb-0:1:1.0-video-index0", "video0");
    Link("by-path", "pci-0000:00:14.0-usb-0:2:1.0-video-index0", "video2");
    Link("by-id", "usb-046d_Brio_A1B2-video-index1", "video4"); // the camera's metadata node
    Link("by-path", "broken-link", "video9");

    const std::pair<const char*, const char*> cases[] = {
        {"video0", "by-id/usb-046d_Brio_A1B2-video-index0"},
        {"video2", "by-path/pci-0000:00:14.0-usb-0:2:1.0-video-index0"},
        {"video4", "by-id/usb-046d_Brio_A1B2-video-index1"},
        {"video6", ""},
        {"video9", ""}, // the node is gone
    };
    for (const auto& [node, identity] : cases)
        EXPECT_EQ(Identity(node), identity) << node;
}

TEST_F(DeviceIdentityTest, ANodeReachedThroughALinkResolvesToo)
{
    Link("by-path", "pci-0000:00:14.0-usb-0:3:1.0-video-index0", "video6");
    // An absolute link to video6 under another name. Getting the by-path answer shows the given
    // path is resolved before it is matched against the link targets.
    fs::create_symlink(root / "video6", root / "webcam");
    EXPECT_EQ(Identity("webcam"), "by-path/pci-0000:00:14.0-usb-0:3:1.0-video-index0");
}

TEST_F(DeviceIdentityTest, WithoutUdevFoldersThereIsNoIdentity)
{
    // With the v4l folder gone there is nowhere to search, and the answer is an empty string
    // rather than a failure.
    fs::remove_all(root / "v4l");
    EXPECT_EQ(Identity("video0"), "");
}

} // namespace
} // namespace lensorva
