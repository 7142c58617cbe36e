// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/v4l2/v4l2_backend.h"
#include "platform/v4l2/v4l2_device.h"
#include "support/fake_v4l2.h"

#include <gtest/gtest.h>
#include <linux/videodev2.h>

namespace lensorva {
namespace {

using test::FakeV4l2;

// Tests that the V4L2 backend, reading a fake kernel, lists only capture nodes it can open and
// that report a name, ordered by node number, and reports open failures once. Discrete and Range
// build the frame-size entries a fake node advertises. The tests then check the formats each
// listed position yields, the fallback when a driver cannot enumerate frame sizes, the text form
// of pixel codes and the sorting of node paths. Every test makes its own FakeV4l2, held by shared
// pointer and handed to a Backend, so no state is shared between tests.
FakeV4l2::FrameSize Discrete(uint32_t w, uint32_t h)
{
    FakeV4l2::FrameSize size;
    size.type = V4L2_FRMSIZE_TYPE_DISCRETE;
    size.width = w;
    size.height = h;
    return size;
}

FakeV4l2::FrameSize Range(uint32_t type, uint32_t minW, uint32_t minH, uint32_t maxW, uint32_t maxH)
{
    FakeV4l2::FrameSize size;
    size.type = type;
    size.minWidth = minW;
    size.minHeight = minH;
    size.maxWidth = maxW;
    size.maxHeight = maxH;
    // Continuous ranges step by 1 pixel and any other type by 16. The Formats test expects each
    // range listed as just its largest and then its smallest size, whatever the step.
    size.stepWidth = size.stepHeight = type == V4L2_FRMSIZE_TYPE_CONTINUOUS ? 1 : 16;
    return size;
}

TEST(V4l2Enumeration, ListsNamedCaptureNodesInNumericOrder)
{
    auto kernel = std::make_shared<FakeV4l2>();
    kernel->Add("/dev/video10", FakeV4l2::CaptureNode("Tenth"));
    kernel->Add("/dev/video2", FakeV4l2::CaptureNode("Second"));
    FakeV4l2::Node metadata = FakeV4l2::CaptureNode("Metadata of Second");
    metadata.deviceCaps = V4L2_CAP_META_CAPTURE; // the node's own caps say: no video capture
    kernel->Add("/dev/video3", metadata);
    FakeV4l2::Node output = FakeV4l2::CaptureNode("Output");
    output.capabilities = V4L2_CAP_VIDEO_OUTPUT; // an old driver without device caps
    kernel->Add("/dev/video4", output);
    kernel->Add("/dev/video0", FakeV4l2::CaptureNode("Zeroth"));
    kernel->Add("/dev/video5", FakeV4l2::CaptureNode("")); // no readable name
    FakeV4l2::Node forbidden = FakeV4l2::CaptureNode("Forbidden");
    forbidden.openError = EACCES;
    kernel->Add("/dev/video6", forbidden);
    kernel->Add("/dev/video7", FakeV4l2::CaptureNode("Zeroth")); // same model twice
    // A path that does not end in digits is dropped before it is opened, like a bare /dev/video in
    // the sorting test.
    kernel->Add("/dev/videofoo", FakeV4l2::CaptureNode("Not a node"));

    v4l2::Backend backend(kernel);
    // Numeric order puts video2 before video10, unlike string order. Metadata-only, output-only,
    // nameless, unopenable and non-numeric nodes are dropped. The two nodes both named Zeroth both
    // stay, at their own positions.
    EXPECT_EQ(backend.CameraNames(), (std::vector<std::string>{"Zeroth", "Second", "Zeroth", "Tenth"}));
    // Each descriptor the listing opened must be closed again, also for nodes it then skipped.
    EXPECT_EQ(kernel->openCount, kernel->closeCount) << "every node opened is closed";
}

TEST(V4l2Enumeration, NodesThatCannotBeOpenedAreReportedOnceAVanishedOneQuietly)
{
    auto kernel = std::make_shared<FakeV4l2>();
    struct Case {
        const char* node;
        int error;
        const char* line; // nullptr: nothing reported
    };
    // ENOENT and ENODEV mean the node vanished between listing and opening, so they add no line.
    // EACCES adds a hint about the video group and is also kept in DeniedNodes. Any other errno
    // gives only its system text.
    const Case cases[] = {
        {"/dev/video0", EACCES,
         "Camera: /dev/video0 cannot be opened: Permission denied. Add the user to the group 'video' "
         "(sudo usermod -aG video $USER), then log in again."},
        {"/dev/video1", ENOENT, nullptr}, // unplugged while the list was read
        {"/dev/video2", ENODEV, nullptr},
        {"/dev/video3", EIO, "Camera: /dev/video3 cannot be opened: Input/output error."},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        FakeV4l2::Node node = FakeV4l2::CaptureNode("Camera");
        node.openError = c.error;
        kernel->Add(c.node, node);
        if (c.line)
            expected.push_back(c.line);
    }
    // The only openable node, and so the only name listed, at position 0.
    kernel->Add("/dev/video4", FakeV4l2::CaptureNode("Open"));
    v4l2::Backend backend(kernel);
    EXPECT_EQ(backend.CameraNames(), (std::vector<std::string>{"Open"}));
    std::vector<std::string> reported;
    while (auto line = backend.TakeError())
        reported.push_back(*line);
    EXPECT_EQ(reported, expected);
    EXPECT_EQ(backend.DeniedNodes(), (std::vector<std::string>{"/dev/video0"})) << "what the window names";
    // Look-ups after the listing open position 0 again but must neither queue error lines nor add
    // to DeniedNodes.
    backend.Formats(0);
    backend.Controls(0);
    EXPECT_FALSE(backend.TakeError()) << "only the listing reports, not every later look-up";
    EXPECT_EQ(backend.DeniedNodes().size(), 1u) << "the listing's, not a look-up's";
}

TEST(V4l2Enumeration, FormatsOfEachPositionInDeviceOrder)
{
    auto kernel = std::make_shared<FakeV4l2>();
    kernel->Add(
        "/dev/video0",
        FakeV4l2::CaptureNode("First", {{V4L2_PIX_FMT_MJPEG, {Discrete(1920, 1080), Discrete(640, 480)}},
                                        {V4L2_PIX_FMT_YUYV, {Discrete(640, 480)}},
                                        {V4L2_PIX_FMT_BGR24, {Range(V4L2_FRMSIZE_TYPE_STEPWISE, 160, 120, 1280, 960)}},
                                        {V4L2_PIX_FMT_RGB24, {Range(V4L2_FRMSIZE_TYPE_CONTINUOUS, 2, 2, 4096, 2160)}},
                                        {V4L2_PIX_FMT_H264, {Discrete(1280, 720)}}}));
    kernel->Add("/dev/video1", FakeV4l2::CaptureNode("", {{V4L2_PIX_FMT_MJPEG, {Discrete(1, 1)}}}));
    kernel->Add("/dev/video2", FakeV4l2::CaptureNode("Second", {{V4L2_PIX_FMT_NV12, {Discrete(320, 240)}}}));

    v4l2::Backend backend(kernel);
    // Formats come in the driver's order, each size as listed. YUYV shows as YUY2, and BGR24 and
    // RGB24 both show as RGB24.
    EXPECT_EQ(backend.Formats(0), (std::vector<CameraFormat>{
                                      {1920, 1080, "MJPG"},
                                      {640, 480, "MJPG"},
                                      {640, 480, "YUY2"},
                                      {1280, 960, "RGB24"},
                                      {160, 120, "RGB24"},
                                      {4096, 2160, "RGB24"},
                                      {2, 2, "RGB24"},
                                      {1280, 720, "H264"},
                                  }));
    // Position 1 is the second named camera: the nameless node is skipped here too.
    EXPECT_EQ(backend.Formats(1), (std::vector<CameraFormat>{{320, 240, "NV12"}}));
    // Only two named cameras exist, so position 2 and a negative position give empty lists rather
    // than failing.
    EXPECT_TRUE(backend.Formats(2).empty());
    EXPECT_TRUE(backend.Formats(-1).empty());
}

TEST(V4l2Enumeration, ADriverWithoutFrameSizesListsEachFormatAtItsCurrentSize)
{
    auto kernel = std::make_shared<FakeV4l2>();
    FakeV4l2::Node node = FakeV4l2::CaptureNode(
        "Capture card", {{V4L2_PIX_FMT_YUYV, {Discrete(720, 576)}}, {V4L2_PIX_FMT_GREY, {Discrete(1024, 768)}}});
    node.enumeratesFrameSizes = false; // VIDIOC_ENUM_FRAMESIZES: ENOTTY
    kernel->Add("/dev/video0", node);
    v4l2::Backend backend(kernel);
    // The current format at its size; the other at the size a trial of it answers.
    EXPECT_EQ(backend.Formats(0), (std::vector<CameraFormat>{{720, 576, "YUY2"}, {1024, 768, "GREY"}}));
    // setFormats records the S_FMT calls the fake received; empty means every size came from
    // reading or trying formats.
    EXPECT_TRUE(kernel->nodes["/dev/video0"].setFormats.empty()) << "listing changes no format";
}

TEST(V4l2Enumeration, PixelFormatTextKeepsEveryByte)
{
    EXPECT_EQ(v4l2::PixelFormatText(V4L2_PIX_FMT_YUYV), "YUY2");
    EXPECT_EQ(v4l2::PixelFormatText(V4L2_PIX_FMT_RGB24), "RGB24");
    EXPECT_EQ(v4l2::PixelFormatText(V4L2_PIX_FMT_BGR24), "RGB24");
    EXPECT_EQ(v4l2::PixelFormatText(V4L2_PIX_FMT_MJPEG), "MJPG");
    // Bytes that are not letters still give one character each (Latin-1, here in UTF-8).
    EXPECT_EQ(v4l2::PixelFormatText(0x00E90131u), std::string("1\x01\xC3\xA9\x00", 5));
}

TEST(V4l2Enumeration, NodeSortingIgnoresOtherNames)
{
    // Only /dev/video followed by digits survives, sorted by number, so video1 precedes video11; a
    // bare /dev/video and a letter suffix are dropped.
    EXPECT_EQ(v4l2::SortVideoNodes({"/dev/video11", "/dev/video1", "/dev/videoX", "/dev/vbi0", "/dev/video"}),
              (std::vector<std::string>{"/dev/video1", "/dev/video11"}));
}

} // namespace
} // namespace lensorva
