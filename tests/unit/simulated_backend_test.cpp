// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/frame_pacer.h"
#include "platform/simulated/simulated_backend.h"
#include "support/test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace lensorva {
namespace {

// Missing fields get defaults: fps 30, an empty serial, property pages on, not busy and no stall.
// An absent control group becomes an empty optional. A "name" of null is kept as a camera with no
// name, not an error.
TEST(SimulatedConfig, ReadsCamerasWithDefaults)
{
    const auto config = simulated::ParseConfig(R"({
        "cameras": [
          {"name": "Logitech Brio", "fps": 60, "serial": "A1B2",
           "formats": [{"width": 1920, "height": 1080, "fourcc": "MJPG"}],
           "video_proc_amp": {"Brightness": {"min": -64, "max": 64, "step": 1, "default": 0, "caps": 2}},
           "property_pages": false, "busy": true, "stall_after": 40},
          {"name": null}
        ],
        "trace": "/tmp/trace.log"})");
    // The nameless camera is still in the parsed list. Only the backend's positions leave it out.
    ASSERT_EQ(config.cameras.size(), 2u);
    const auto& brio = config.cameras[0];
    EXPECT_EQ(brio.name, "Logitech Brio");
    EXPECT_EQ(brio.fps, 60);
    EXPECT_EQ(brio.serial, "A1B2");
    EXPECT_EQ(brio.formats, (std::vector<CameraFormat>{{1920, 1080, "MJPG"}}));
    ASSERT_TRUE(brio.videoProcAmp);
    // at() throws if Brightness is missing, so this line also checks that the key is present.
    EXPECT_EQ(brio.videoProcAmp->at("Brightness").Min, -64);
    EXPECT_EQ(brio.videoProcAmp->at("Brightness").CapsFlags, 2);
    EXPECT_FALSE(brio.cameraControl) << "an absent group means no such interface";
    EXPECT_FALSE(brio.propertyPages);
    EXPECT_TRUE(brio.busy);
    // stall_after keeps its number, 40 here. Without it the optional stays empty.
    EXPECT_EQ(brio.stallAfter, std::optional<int>(40));
    const auto& nameless = config.cameras[1];
    EXPECT_FALSE(nameless.name);
    // No fps given, so the default 30 applies.
    EXPECT_EQ(nameless.fps, 30);
    EXPECT_EQ(nameless.serial, "") << "no serial";
    // property_pages defaults to true when absent.
    EXPECT_TRUE(nameless.propertyPages);
    EXPECT_FALSE(nameless.busy);
    EXPECT_FALSE(nameless.stallAfter) << "frames never stop";
    EXPECT_EQ(config.trace, "/tmp/trace.log");
}

// A format's own fps list is sorted highest first with repeats dropped: [15, 60, 15, 7.5] becomes
// [60, 15, 7.5]. A single number gives a list of one. A format with no fps gets the camera's 25.
// An unknown format or camera position gives an empty list.
TEST(SimulatedConfig, FormatsOfferTheirOwnRatesOrTheCamerasOne)
{
    QTemporaryDir dir;
    const std::string path = test::WriteFile(dir, "rates.json", R"({"cameras": [
        {"name": "A", "fps": 25, "formats": [{"width": 4, "height": 2, "fourcc": "MJPG", "fps": [15, 60, 15, 7.5]},
                                            {"width": 2, "height": 2, "fourcc": "MJPG", "fps": 12},
                                            {"width": 2, "height": 2, "fourcc": "YUY2"}]}]})");
    // The backend is built from a file path, not from text, so it reads the file itself.
    simulated::Backend backend(path);
    EXPECT_EQ(backend.FrameRates(0, {4, 2, "MJPG"}), (std::vector<double>{60, 15, 7.5})) << "highest first, once";
    EXPECT_EQ(backend.FrameRates(0, {2, 2, "MJPG"}), (std::vector<double>{12}));
    EXPECT_EQ(backend.FrameRates(0, {2, 2, "YUY2"}), (std::vector<double>{25}));
    EXPECT_TRUE(backend.FrameRates(0, {9, 9, "YUY2"}).empty()) << "no such format";
    // Only one camera exists, so position 1 is past the end.
    EXPECT_TRUE(backend.FrameRates(1, {2, 2, "YUY2"}).empty()) << "no such camera";
}

// Every invalid file must throw ConfigError with a message naming the path to the bad value, such
// as cameras[0].formats[0].width. For numbers no double holds, it names the literal instead. fps
// must be positive, and -1, 0 and 1000.5 are all refused. Frame sizes must lie within 1x1 to
// 8192x8192.
TEST(SimulatedConfig, ErrorsNameWhatIsWrong)
{
    // Each pair is the text to parse and a piece the error message must contain.
    const std::pair<const char*, const char*> cases[] = {
        {"{", "not valid JSON"},
        {"[]", "top level"},
        {R"({"cameras": 3})", "cameras"},
        {R"({"cameras": [{"fps": 30}]})", "cameras[0]: missing \"name\""},
        {R"({"cameras": [{"name": 7}]})", "cameras[0].name"},
        {R"({"cameras": [{"name": "A", "formats": [{"width": 1, "height": 2}]}]})", "cameras[0].formats[0]"},
        {R"({"cameras": [{"name": "A", "formats": [{"width": "1", "height": 2, "fourcc": "X"}]}]})",
         "cameras[0].formats[0].width"},
        {R"({"cameras": [{"name": "A", "camera_control": {"Focus": {"min": 0}}}]})", "cameras[0].camera_control.Focus"},
        {R"({"cameras": [{"name": "A", "busy": "yes"}]})", "cameras[0].busy"},
        {R"({"cameras": [{"name": "A", "fps": -1}]})", "cameras[0].fps"},
        {R"({"cameras": [{"name": "A", "fps": 0}]})", "cameras[0].fps"},
        {R"({"cameras": [{"name": "A", "fps": 1000.5}]})", "cameras[0].fps"},
        // Beyond a double's range: the parser's out_of_range, not only its parse_error.
        {R"({"cameras": [{"name": "A", "fps": 1e500}]})", "1e500"},
        {R"({"cameras": [{"name": "A", "formats": [{"width": -1e999, "height": 2, "fourcc": "X"}]}]})", "-1e999"},
        // Above the signed 64-bit range: must not wrap into -1.
        {R"({"cameras": [{"name": "A", "camera_control": {"Focus": {"min": 18446744073709551615,
            "max": 1, "step": 1, "default": 0, "caps": 2}}}]})",
         "cameras[0].camera_control.Focus.min"},
        {R"({"cameras": [{"name": "A", "serial": 1234}]})", "cameras[0].serial"},
        {R"({"cameras": [{"name": "A", "stall_after": -1}]})", "cameras[0].stall_after"},
        {R"({"cameras": [{"name": "A", "stall_after": 2.5}]})", "cameras[0].stall_after"},
        {R"({"cameras": [{"name": "A", "formats": [{"width": 1, "height": 2, "fourcc": "X", "fps": []}]}]})",
         "cameras[0].formats[0].fps"},
        {R"({"cameras": [{"name": "A", "formats": [{"width": 1, "height": 2, "fourcc": "X", "fps": [30, 0]}]}]})",
         "cameras[0].formats[0].fps"},
        {R"({"cameras": [{"name": "A", "formats": [{"width": 1, "height": 2, "fourcc": "X", "fps": "30"}]}]})",
         "cameras[0].formats[0].fps"},
        // Larger than any camera's frame (or none at all): a typo, not a picture to allocate.
        {R"({"cameras": [{"name": "A", "formats": [{"width": 8193, "height": 2, "fourcc": "X"}]}]})",
         "cameras[0].formats[0]: frame size 8193x2 is not within 1x1 to 8192x8192"},
        {R"({"cameras": [{"name": "A", "formats": [{"width": 8, "height": 2, "fourcc": "X"},
                                                   {"width": 640, "height": 2147483647, "fourcc": "X"}]}]})",
         "cameras[0].formats[1]: frame size 640x2147483647"},
        {R"({"cameras": [{"name": "A", "formats": [{"width": 0, "height": 2, "fourcc": "X"}]}]})",
         "cameras[0].formats[0]: frame size 0x2"},
        {R"({"cameras": [{"name": "A", "formats": [{"width": 4, "height": -3, "fourcc": "X"}]}]})",
         "cameras[0].formats[0]: frame size 4x-3"},
    };
    // A parse that returns is a failure. An exception other than ConfigError escapes the loop and
    // fails the test too.
    for (const auto& [text, where] : cases) {
        try {
            simulated::ParseConfig(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const simulated::ConfigError& error) {
            // The substring check lets the message carry more context around the expected path.
            EXPECT_NE(std::string(error.what()).find(where), std::string::npos) << text << " -> " << error.what();
        }
    }
}

// Both bounds of the frame size check are inclusive, and formats keep their order from the file.
TEST(SimulatedConfig, TakesFramesUpTo8192x8192)
{
    const auto config = simulated::ParseConfig(R"({"cameras": [{"name": "A", "formats": [
        {"width": 8192, "height": 8192, "fourcc": "MJPG"}, {"width": 1, "height": 1, "fourcc": "YUY2"}]}]})");
    ASSERT_EQ(config.cameras.size(), 1u);
    EXPECT_EQ(config.cameras[0].formats, (std::vector<CameraFormat>{{8192, 8192, "MJPG"}, {1, 1, "YUY2"}}));
}

// Bytes this process has read from files so far (the kernel's count: no clock involved).
long long BytesReadSoFar()
{
    // /proc/self/io exists only on Linux. Without it the function returns -1, which the caller
    // treats as unable to measure.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    // The rchar line looks like "rchar: N". mid(6) drops the six characters of "rchar:" before
    // parsing the number. The count also includes this read of the io file itself, which is small
    // next to the camera file.
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// After one enumeration, 4,000 lookups by position over 1000 cameras must together read fewer
// bytes than one copy of the file. Lookups must not parse the file again while it is unchanged.
TEST(SimulatedBackend, ALookupByPositionReadsTheFileOnlyWhenItChanged)
{
    QTemporaryDir dir;
    // Builds a file of count cameras, each named "Cam i" with serial "Si", two formats and one
    // Brightness control. firstCode sets only camera 0's first format code, so the file can be
    // rewritten with one difference.
    const auto cameras = [](int count, const std::string& firstCode) {
        std::string text = R"({"cameras": [)";
        for (int i = 0; i < count; ++i) {
            const std::string number = std::to_string(i);
            if (i > 0)
                text += ",";
            text += R"({"name": "Cam )";
            text += number;
            text += R"(", "serial": "S)";
            text += number;
            text += R"(", "formats": [{"width": 64, "height": 48, "fourcc": ")";
            // "MJPG" and "NV12" are both four characters, so the rewritten file keeps the same
            // length.
            text += i > 0 ? std::string("MJPG") : firstCode;
            text += R"(", "fps": [30, 15]}, {"width": 32, "height": 24, "fourcc": "YUY2"}],)";
            text += R"("video_proc_amp": {"Brightness": {"min": -64, "max": 64, "step": 1, "default": 0, "caps": 2}}})";
        }
        return text + "]}";
    };
    const std::string text = cameras(1000, "MJPG");
    const std::string path = test::WriteFile(dir, "cameras.json", text);
    simulated::Backend backend(path);
    // The enumeration reads the file. The byte count starts after it, so only the lookups are
    // measured.
    ASSERT_EQ(backend.CameraNames().size(), 1000u);
    const long long before = BytesReadSoFar();
    // Without /proc/self/io the comparison below would mean nothing, so the test stops here.
    ASSERT_GE(before, 0) << "no /proc/self/io";
    // What a list of every camera asks, as LIST_CAMERAS does.
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(backend.Formats(i).size(), 2u) << i;
        EXPECT_EQ(backend.FrameRates(i, {64, 48, "MJPG"}).size(), 2u) << i;
        // The identity is "serial/" followed by the camera's serial, for example "serial/S42" for
        // camera 42.
        EXPECT_EQ(backend.CameraIdentity(i), "serial/S" + std::to_string(i));
        EXPECT_TRUE(backend.Controls(i)) << i;
    }
    // The bound is one file's size for all 4,000 lookups together. Reading the file even once
    // inside the loop would break it.
    EXPECT_LT(BytesReadSoFar() - before, static_cast<long long>(text.size()))
        << "4,000 lookups read the file of " << text.size() << " bytes again";

    // A change on disk is seen by the next lookup, without an enumeration.
    test::WriteFile(dir, "cameras.json", cameras(1000, "NV12"));
    // The rewrite has the same length, so this holds only if the change is seen even when the file
    // size is unchanged.
    EXPECT_EQ(backend.Formats(0).front().code, "NV12");
    // An enumeration always reads the file.
    const long long beforeEnumeration = BytesReadSoFar();
    EXPECT_EQ(backend.CameraNames().size(), 1000u);
    // An enumeration reads at least the whole file, as the byte count shows.
    EXPECT_GE(BytesReadSoFar() - beforeEnumeration, static_cast<long long>(text.size()));
}

// Positions count only cameras with a name. The null-named first camera takes no position, so
// position 0 is the 640x480 one. Two cameras with the same name keep separate positions.
TEST(SimulatedBackend, NamelessCamerasAreLeftOutOfEveryPosition)
{
    QTemporaryDir dir;
    const std::string path = test::WriteFile(dir, "cameras.json", R"({"cameras": [
        {"name": null, "formats": [{"width": 1, "height": 1, "fourcc": "MJPG"}]},
        {"name": "Cam", "formats": [{"width": 640, "height": 480, "fourcc": "YUY2"}]},
        {"name": "Cam", "formats": [{"width": 320, "height": 240, "fourcc": "MJPG"}]}]})");
    simulated::Backend backend(path);
    EXPECT_EQ(backend.CameraNames(), (std::vector<std::string>{"Cam", "Cam"}));
    EXPECT_EQ(backend.Formats(0), (std::vector<CameraFormat>{{640, 480, "YUY2"}}));
    EXPECT_EQ(backend.Formats(1), (std::vector<CameraFormat>{{320, 240, "MJPG"}}));
    // Positions past the end and negative ones give empty lists, and neither sets an error.
    EXPECT_TRUE(backend.Formats(2).empty());
    EXPECT_TRUE(backend.Formats(-1).empty());
    EXPECT_FALSE(backend.TakeError());
}

// An unreadable file gives an empty camera list and an error naming the file. TakeError hands it
// out once and clears it, so the same failure on the next enumeration is not reported again.
TEST(SimulatedBackend, UnreadableFileMeansNoCamerasAndOneError)
{
    QTemporaryDir dir;
    simulated::Backend missing(dir.filePath("absent.json").toStdString());
    EXPECT_TRUE(missing.CameraNames().empty());
    const auto error = missing.TakeError();
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("absent.json"), std::string::npos);
    EXPECT_TRUE(missing.CameraNames().empty());
    EXPECT_FALSE(missing.TakeError()) << "the same problem is reported once";

    const std::string path = test::WriteFile(dir, "bad.json", "{\"cameras\": [");
    // Malformed JSON behaves like a missing file: no cameras, one error.
    simulated::Backend malformed(path);
    EXPECT_TRUE(malformed.CameraNames().empty());
    ASSERT_TRUE(malformed.TakeError());
    // A number no double holds is the file's error too, never an exception out of the backend.
    const std::string huge = test::WriteFile(dir, "huge.json", R"({"cameras": [{"name": "A", "fps": 1e500}]})");
    // A value too large for a double becomes the backend's error naming the file; no exception
    // leaves CameraNames.
    simulated::Backend overflowing(huge);
    EXPECT_TRUE(overflowing.CameraNames().empty());
    const auto overflow = overflowing.TakeError();
    ASSERT_TRUE(overflow);
    EXPECT_NE(overflow->find("huge.json"), std::string::npos) << *overflow;

    // Mended file: cameras are back without a restart.
    test::WriteFile(dir, "bad.json", R"({"cameras": [{"name": "Back"}]})");
    // The same backend object sees the repaired file on its next enumeration, with no need to
    // rebuild it.
    EXPECT_EQ(malformed.CameraNames(), (std::vector<std::string>{"Back"}));
}

// FramePeriod gives one second divided by fps as a clock duration. Zero and negative rates fall
// back to the 30 fps period of 33,333,333 ns. Periods over an hour are capped at an hour, so
// 0.0001 fps, which would be 10,000 s, gives one hour.
TEST(FramePeriod, StaysPositiveAndWithinAnHour)
{
    using namespace std::chrono;
    const std::pair<double, FramePacer::Clock::duration> cases[] = {
        {30, nanoseconds(33'333'333)},
        {1000, milliseconds(1)},
        {0.5, seconds(2)},
        {0, nanoseconds(33'333'333)},
        {-5, nanoseconds(33'333'333)},
        // One frame in 1e300 seconds once overflowed the conversion into clock ticks.
        {1e-300, hours(1)},
        {0.0001, hours(1)},
    };
    // The message shows which rate failed.
    for (const auto& [fps, period] : cases)
        EXPECT_EQ(FramePeriod(fps), period) << fps;
}

} // namespace
} // namespace lensorva
