// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/simulated/simulated_backend.h"
#include "platform/simulated/simulated_monitor.h"
#include "platform/v4l2/capture_interface_filter.h"
#include "platform/v4l2/udev_monitor.h"
#include "platform/v4l2/v4l2_backend.h"
#include "support/event_wait.h"
#include "support/test_support.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>

namespace lensorva {
namespace {

using Names = std::vector<std::string>;

TEST(CaptureInterfaceFilter, OneWebcamIsOneArrivalAndOneRemoval)
{
    // Without udev's record, the node is asked; what it answers per node:
    std::map<std::string, std::optional<bool>> answers = {
        {"/dev/video0", true}, {"/dev/video1", false}, {"/dev/video2", std::nullopt}};
    int asked = 0;
    v4l2::CaptureInterfaceFilter filter([&](const std::string& node) {
        ++asked;
        return answers.count(node) ? answers[node] : std::nullopt;
    });
    struct Step {
        bool arrival;
        const char* node;
        std::optional<std::string_view> capabilities;
        bool counts;
    };
    const Step steps[] = {
        // With a udev daemon: its record decides, the node is not asked.
        {true, "/dev/video4", ":capture:", true},
        {true, "/dev/video5", ":", false}, // the metadata node of the same webcam
        {false, "/dev/video5", ":", false},
        {false, "/dev/video4", ":capture:", true},
        {true, "/dev/video6", ":capture:video_output:", true},
        // Kernel events only: the node is asked at arrival, remembered for removal.
        {true, "/dev/video0", std::nullopt, true},
        {true, "/dev/video1", std::nullopt, false},
        {true, "/dev/video2", std::nullopt, true}, // cannot be asked: counts, as before
        {false, "/dev/video1", std::nullopt, false},
        {false, "/dev/video0", std::nullopt, true},
        {false, "/dev/video9", std::nullopt, true}, // never seen: counts
    };
    for (const Step& step : steps) {
        const bool counts =
            step.arrival ? filter.Arrival(step.node, step.capabilities) : filter.Removal(step.node, step.capabilities);
        EXPECT_EQ(counts, step.counts) << (step.arrival ? "add " : "remove ") << step.node;
    }
    EXPECT_EQ(asked, 3) << "only kernel-only arrivals ask the node";

    // A metadata node present before monitoring: its removal does not count either.
    v4l2::CaptureInterfaceFilter known([](const std::string& node) { return node == "/dev/video0"; });
    known.Known("/dev/video0");
    known.Known("/dev/video1");
    EXPECT_TRUE(known.Removal("/dev/video0", std::nullopt));
    EXPECT_FALSE(known.Removal("/dev/video1", std::nullopt));
}

TEST(CompareCameraNames, CountsEachNameThatComesOrGoes)
{
    struct Case {
        Names before, after, arrived, removed;
    };
    const Case cases[] = {
        {{"A"}, {"A", "B"}, {"B"}, {}},
        {{"A", "B"}, {"B"}, {}, {"A"}},
        {{"A", "B"}, {"B", "A"}, {}, {}}, // order does not matter
        {{"A"}, {"A", "A"}, {"A"}, {}},   // a second camera of the same name
        {{"A", "A", "B"}, {"A", "C"}, {"C"}, {"A", "B"}},
        {{}, {"A", "B"}, {"A", "B"}, {}},
    };
    for (const Case& c : cases) {
        const auto changes = simulated::CompareCameraNames(c.before, c.after);
        EXPECT_EQ(changes.arrived, c.arrived);
        EXPECT_EQ(changes.removed, c.removed);
    }
}

std::string CamerasJson(const Names& names)
{
    std::string json = R"({"cameras": [)";
    for (size_t i = 0; i < names.size(); ++i) {
        json += i ? "," : "";
        json += R"({"name": ")";
        json += names[i];
        json += R"("})";
    }
    json += "]}";
    return json;
}

class SimulatedFileMonitor : public testing::Test {
protected:
    // Writes the file in place, as a program that truncates and rewrites it does.
    void WriteInPlace(const std::string& text) { test::WriteFile(dir, "cameras.json", text); }
    // Writes a new file and renames it over the old one, as many editors save.
    void Replace(const std::string& text)
    {
        const std::string temporary = test::WriteFile(dir, "cameras.json~", text);
        ::rename(temporary.c_str(), path.c_str());
    }
    // Waits for the expected number of events, then a moment more for any extra ones.
    void Expect(int arrivals, int removals)
    {
        EXPECT_TRUE(test::WaitUntil([&] { return arrived->count() >= arrivals && removed->count() >= removals; }));
        test::ProcessEventsFor(100);
        EXPECT_EQ(arrived->count(), arrivals);
        EXPECT_EQ(removed->count(), removals);
        arrived->clear();
        removed->clear();
    }

    QTemporaryDir dir;
    std::string path = dir.filePath("cameras.json").toStdString();
    std::unique_ptr<IDeviceMonitor> monitor;
    std::unique_ptr<QSignalSpy> arrived, removed;

    void SetUp() override
    {
        WriteInPlace(CamerasJson({"A"}));
        monitor = simulated::Backend(path).CreateMonitor();
        ASSERT_TRUE(monitor);
        arrived = std::make_unique<QSignalSpy>(monitor.get(), &IDeviceMonitor::DeviceArrived);
        removed = std::make_unique<QSignalSpy>(monitor.get(), &IDeviceMonitor::DeviceRemoved);
    }
};

TEST_F(SimulatedFileMonitor, ReportsCamerasThatComeAndGoHoweverTheFileIsSaved)
{
    WriteInPlace(CamerasJson({"A", "B"}));
    Expect(1, 0);
    Replace(CamerasJson({"B"}));
    Expect(0, 1);
    Replace(CamerasJson({"B", "C", "D"})); // the watch follows the replaced file
    Expect(2, 0);
    WriteInPlace(CamerasJson({"D", "C", "B"}));
    Expect(0, 0);
}

TEST_F(SimulatedFileMonitor, AHalfWrittenFileIsWaitedOutAndADeletedOneHasNoCameras)
{
    WriteInPlace(R"({"cameras": [{"name": "A"}, {"na)");
    Expect(0, 0);
    WriteInPlace(CamerasJson({"A", "B"}));
    Expect(1, 0);
    QFile::remove(QString::fromStdString(path));
    Expect(0, 2);
    WriteInPlace(CamerasJson({"A"}));
    Expect(1, 0);
}

TEST(SimulatedBackendMonitor, NoMonitorWhereNothingCanBeWatched)
{
    EXPECT_FALSE(simulated::Backend("/nonexistent-folder/cameras.json").CreateMonitor());
    EXPECT_TRUE(simulated::Backend(":/demo_cameras.json").CreateMonitor()) << "a built-in file simply never changes";
}

TEST(UdevMonitor, AddIsAnArrivalRemoveARemoval)
{
    EXPECT_EQ(v4l2::ClassifyUdevAction("add"), v4l2::DeviceEvent::Arrival);
    EXPECT_EQ(v4l2::ClassifyUdevAction("remove"), v4l2::DeviceEvent::Removal);
    for (const char* other : {"change", "bind", "unbind", "move", "online", ""})
        EXPECT_EQ(v4l2::ClassifyUdevAction(other), v4l2::DeviceEvent::Other) << other;
}

TEST(UdevMonitor, OpensWithOrWithoutAUdevDaemon)
{
    EXPECT_TRUE(v4l2::Backend().CreateMonitor());
}

} // namespace
} // namespace lensorva
