// SPDX-License-Identifier: GPL-3.0-or-later
// The control events of a V4L2 camera as the program's watch hears them: from other file
// handles and from the camera itself, never its own writes.
#include "platform/camera_controls.h"
#include "platform/control_watch.h"
#include "platform/v4l2/v4l2_backend.h"
#include "support/event_wait.h"
#include "support/fake_v4l2.h"

#include <gtest/gtest.h>
#include <linux/videodev2.h>

#include <fcntl.h>

#include <set>
#include <utility>

namespace lensorva::test {
namespace {

// Five catalogue controls on one node: brightness, contrast, and white-balance temperature with
// its auto switch in the VideoProcAmp group, and focus in the camera-control group.
FakeV4l2::Node Camera()
{
    FakeV4l2::Node node = FakeV4l2::CaptureNode("Webcam");
    auto& c = node.controls;
    c.push_back(FakeV4l2::IntegerControl(V4L2_CID_BRIGHTNESS, "Brightness", -64, 64, 1, 0));
    c.push_back(FakeV4l2::IntegerControl(V4L2_CID_CONTRAST, "Contrast", 0, 64, 1, 32));
    c.push_back(FakeV4l2::IntegerControl(V4L2_CID_WHITE_BALANCE_TEMPERATURE, "White Balance Temperature", 2800, 6500,
                                         10, 4600));
    c.push_back(FakeV4l2::BooleanControl(V4L2_CID_AUTO_WHITE_BALANCE, "White Balance, Automatic", 0));
    c.push_back(FakeV4l2::IntegerControl(V4L2_CID_FOCUS_ABSOLUTE, "Focus", 0, 255, 5, 0));
    return node;
}

using Heard = std::set<std::pair<bool, int>>; // camera-control group, property

// Another program: its own file handle on the same node.
void WriteFromAnotherHandle(FakeV4l2& kernel, uint32_t id, int32_t value)
{
    // A separate open of the node, closed again at once, stands for another program writing the
    // control.
    const int fd = kernel.Open("/dev/video0", O_RDWR);
    v4l2_control control{id, value};
    ASSERT_EQ(kernel.Ioctl(fd, VIDIOC_S_CTRL, &control), 0);
    kernel.Close(fd);
}

TEST(V4l2ControlWatch, HearsOtherHandlesAndTheCameraButNotItsOwnWrites)
{
    auto kernel = std::make_shared<FakeV4l2>();
    kernel->Add("/dev/video0", Camera());
    v4l2::Backend backend(kernel);
    const auto controls = backend.Controls(0);
    ASSERT_TRUE(controls && controls->videoProcAmp && controls->cameraControl);
    const auto watch = backend.WatchControls(0, *controls);
    ASSERT_TRUE(watch);
    // At least five subscriptions, which the five controls of Camera account for.
    EXPECT_GE(kernel->nodes["/dev/video0"].subscribedEvents, 5) << "each value and auto switch of the catalogue";
    Heard heard;
    // The set keeps each (group, property) pair once, so repeated signals for one change do not
    // count twice.
    QObject::connect(watch.get(), &IControlWatch::Changed, [&](bool cameraControl, int property) {
        heard.insert({cameraControl, property});
    });

    struct Change {
        const char* what;
        std::function<void()> make;
        Heard expected;
    };
    // The white-balance auto switch is reported under VideoProcAmp_WhiteBalance, the same property
    // as its temperature.
    const Change changes[] = {
        {"another program's value",
         [&] { WriteFromAnotherHandle(*kernel, V4L2_CID_CONTRAST, 40); },
         {{false, VideoProcAmp_Contrast}}},
        {"another program's auto switch",
         [&] { WriteFromAnotherHandle(*kernel, V4L2_CID_AUTO_WHITE_BALANCE, 1); },
         {{false, VideoProcAmp_WhiteBalance}}},
        {"the camera itself",
         [&] { kernel->ChangeOnCamera("/dev/video0", V4L2_CID_FOCUS_ABSOLUTE, 120); },
         {{true, CameraControl_Focus}}},
    };
    for (const Change& change : changes) {
        heard.clear();
        // Its own write comes first and is never heard; the outside change after it is.
        ASSERT_TRUE(controls->videoProcAmp->Set(VideoProcAmp_Brightness, heard.size() + 7, ControlFlagManual));
        change.make();
        // WaitUntil returns once the expected set is heard. The further 50 ms of events then give
        // a late echo of the own write time to arrive and fail the second check.
        EXPECT_TRUE(WaitUntil([&] { return heard == change.expected; })) << change.what;
        ProcessEventsFor(50);
        EXPECT_EQ(heard, change.expected) << change.what;
    }
}

TEST(V4l2ControlWatch, EndsPromptlyWhetherIdleOrUnplugged)
{
    // Runs once with the node present and once with it unplugged before the watch is destroyed.
    for (const bool unplug : {false, true}) {
        auto kernel = std::make_shared<FakeV4l2>();
        kernel->Add("/dev/video0", Camera());
        v4l2::Backend backend(kernel);
        auto controls = backend.Controls(0);
        ASSERT_TRUE(controls);
        auto watch = backend.WatchControls(0, *controls);
        ASSERT_TRUE(watch);
        if (unplug)
            kernel->Unplug("/dev/video0");
        watch.reset(); // joins its thread: a hang fails the test by its time-out
        controls.reset();
        // Every handle that the controls and the watch opened is closed again, in both runs.
        EXPECT_EQ(kernel->openCount, kernel->closeCount) << "unplugged " << unplug;
    }
}

TEST(V4l2ControlWatch, NoneForACameraWithoutCatalogueControls)
{
    auto kernel = std::make_shared<FakeV4l2>();
    // A capture node with no controls at all.
    kernel->Add("/dev/video0", FakeV4l2::CaptureNode("Bare"));
    v4l2::Backend backend(kernel);
    const auto controls = backend.Controls(0);
    ASSERT_TRUE(controls);
    // Controls still succeeds for such a camera, but with nothing to watch, WatchControls gives no
    // watch.
    EXPECT_FALSE(backend.WatchControls(0, *controls));
}

} // namespace
} // namespace lensorva::test
