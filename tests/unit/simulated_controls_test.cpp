// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/simulated/simulated_backend.h"
#include "support/printers.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace lensorva {
namespace {

using test::ReadFile;
using test::WriteFile;

// Four cameras are written to a file per test, the first one nameless. Its trace path lies inside
// the temporary folder, so each test starts with an empty trace.
class SimulatedControls : public testing::Test {
protected:
    void SetUp() override
    {
        // The trace path is set first because it is spliced into the JSON text below.
        trace = dir.filePath(QStringLiteral("trace.log")).toStdString();
        const std::string text = R"({"cameras": [
          {"name": null, "video_proc_amp": {"Gain": {"min": 0, "max": 1, "step": 1, "default": 0, "caps": 2}}},
          {"name": "Brio",
           "video_proc_amp": {"Brightness": {"min": -64, "max": 64, "step": 1, "default": 0, "caps": 2},
                              "WhiteBalance": {"min": 2800, "max": 6500, "step": 10, "default": 4600, "caps": 3}},
           "camera_control": {"Focus": {"min": 0, "max": 255, "step": 5, "default": 0, "caps": 1}}},
          {"name": "Amp only", "video_proc_amp": {}, "property_pages": false},
          {"name": "Nothing"}
        ], "trace": ")" + trace + R"("})";
        // WriteFile returns the path it wrote, which the backend then reads.
        backend = std::make_unique<simulated::Backend>(WriteFile(dir, QStringLiteral("cameras.json"), text));
    }

    // dir is declared before backend, so backend is destroyed first and the files it uses outlive
    // it.
    QTemporaryDir dir;
    std::string trace;
    std::unique_ptr<simulated::Backend> backend;
};

// The nameless camera takes no position, so position 0 is Brio. GetRange is empty for controls the
// file does not list, such as Gain, and for an id like 10.
TEST_F(SimulatedControls, GroupsAndRangesFromTheFile)
{
    const auto brio = backend->Controls(0);
    ASSERT_TRUE(brio && brio->videoProcAmp && brio->cameraControl) << "nameless cameras do not count";
    EXPECT_EQ(brio->videoProcAmp->GetRange(VideoProcAmp_Brightness), (ControlRange{-64, 64, 1, 0, 2}));
    EXPECT_EQ(brio->videoProcAmp->GetRange(VideoProcAmp_WhiteBalance), (ControlRange{2800, 6500, 10, 4600, 3}));
    EXPECT_FALSE(brio->videoProcAmp->GetRange(VideoProcAmp_Gain));
    EXPECT_FALSE(brio->videoProcAmp->GetRange(10));
    EXPECT_EQ(brio->cameraControl->GetRange(CameraControl_Focus), (ControlRange{0, 255, 5, 0, 1}));

    const auto ampOnly = backend->Controls(1);
    ASSERT_TRUE(ampOnly);
    // An empty video_proc_amp object still gives the interface; only a missing key leaves it out.
    EXPECT_TRUE(ampOnly->videoProcAmp) << "a group that is present, even empty, is an interface";
    EXPECT_FALSE(ampOnly->cameraControl);
    const auto nothing = backend->Controls(2);
    ASSERT_TRUE(nothing) << "the camera exists";
    EXPECT_FALSE(nothing->videoProcAmp || nothing->cameraControl);
    // Only three named cameras exist, so position 3 is past the end.
    EXPECT_FALSE(backend->Controls(3)) << "past the end";
    EXPECT_FALSE(backend->Controls(-1));
}

// Every Set adds a tab-separated line of camera name, group, control id, value and flag, whether
// it is accepted or refused. A write is refused when the value is outside min to max, when the
// flag is not in caps, when both flags are given at once, or when the control is absent. In the
// trace, manual shows as 2 and auto as 1.
TEST_F(SimulatedControls, EveryWriteIsTracedRefusedOnesToo)
{
    const auto brio = backend->Controls(0);
    ASSERT_TRUE(brio);
    IControlInterface& amp = *brio->videoProcAmp;
    IControlInterface& cam = *brio->cameraControl;
    EXPECT_TRUE(amp.Set(VideoProcAmp_Brightness, 10, ControlFlagManual));
    EXPECT_TRUE(amp.Set(VideoProcAmp_Brightness, -64, ControlFlagManual));
    EXPECT_FALSE(amp.Set(VideoProcAmp_Brightness, 65, ControlFlagManual)) << "above the range";
    // Brightness has caps 2, so only manual writes pass.
    EXPECT_FALSE(amp.Set(VideoProcAmp_Brightness, 0, ControlFlagAuto)) << "manual only";
    EXPECT_TRUE(amp.Set(VideoProcAmp_WhiteBalance, 3000, ControlFlagManual));
    EXPECT_TRUE(amp.Set(VideoProcAmp_WhiteBalance, 3000, ControlFlagAuto));
    EXPECT_FALSE(amp.Set(VideoProcAmp_WhiteBalance, 2799, ControlFlagAuto)) << "below the range";
    // A flag of 3 asks for both modes at once and is refused, even though WhiteBalance's caps are
    // 3.
    EXPECT_FALSE(amp.Set(VideoProcAmp_WhiteBalance, 3000, 3));
    EXPECT_FALSE(amp.Set(VideoProcAmp_Gain, 0, ControlFlagManual)) << "not offered";
    // Focus has caps 1, so only auto writes pass.
    EXPECT_FALSE(cam.Set(CameraControl_Focus, 135, ControlFlagManual)) << "auto only";
    EXPECT_TRUE(cam.Set(CameraControl_Focus, 135, ControlFlagAuto));
    // Refused writes appear in the trace just like accepted ones, in call order.
    EXPECT_EQ(ReadFile(trace), "Brio\tVideoProcAmp\t0\t10\t2\n"
                               "Brio\tVideoProcAmp\t0\t-64\t2\n"
                               "Brio\tVideoProcAmp\t0\t65\t2\n"
                               "Brio\tVideoProcAmp\t0\t0\t1\n"
                               "Brio\tVideoProcAmp\t7\t3000\t2\n"
                               "Brio\tVideoProcAmp\t7\t3000\t1\n"
                               "Brio\tVideoProcAmp\t7\t2799\t1\n"
                               "Brio\tVideoProcAmp\t7\t3000\t3\n"
                               "Brio\tVideoProcAmp\t9\t0\t2\n"
                               "Brio\tCameraControl\t6\t135\t2\n"
                               "Brio\tCameraControl\t6\t135\t1\n");
}

// The settings list is empty when property pages are off and for a position past the end.
// Otherwise it lists each control in file order, and adds a Boolean "name, Auto" entry after a
// control whose caps allow both modes.
TEST_F(SimulatedControls, SettingsDialogControls)
{
    EXPECT_TRUE(backend->DeviceControls(1).empty()) << "property_pages: false";
    EXPECT_TRUE(backend->DeviceControls(3).empty());

    auto controls = backend->DeviceControls(0);
    std::vector<std::string> names;
    for (const auto& control : controls)
        names.push_back(control.name);
    // Of the three controls, only WhiteBalance has caps 3, so only it gets an auto switch.
    EXPECT_EQ(names, (std::vector<std::string>{"Brightness", "WhiteBalance", "WhiteBalance, Auto", "Focus"}))
        << "an auto switch only where both modes exist";
    EXPECT_EQ(controls[1].kind, DeviceControlInfo::Kind::Integer);
    // Values start at the control's default.
    EXPECT_EQ(controls[1].value, 4600);
    EXPECT_TRUE(controls[1].inactive) << "white balance starts in auto mode";
    EXPECT_EQ(controls[2].kind, DeviceControlInfo::Kind::Boolean);
    EXPECT_EQ(controls[2].value, 1);

    // Turning the auto switch off writes WhiteBalance at its current value, 4600, with the manual
    // flag. That is the first trace line below.
    EXPECT_TRUE(backend->SetDeviceControl(0, controls[2].id, 0));
    EXPECT_TRUE(backend->SetDeviceControl(0, controls[1].id, 5000));
    EXPECT_FALSE(backend->SetDeviceControl(0, controls[0].id, 100)) << "out of range";
    // Id 0x7f matches no control, so it is refused without a trace line. That is why only three
    // lines follow.
    EXPECT_FALSE(backend->SetDeviceControl(0, 0x7f, 1)) << "no such control";
    EXPECT_EQ(ReadFile(trace), "Brio\tVideoProcAmp\t7\t4600\t2\n"
                               "Brio\tVideoProcAmp\t7\t5000\t2\n"
                               "Brio\tVideoProcAmp\t0\t100\t2\n");
    // The list is read again to see the state the writes left behind.
    controls = backend->DeviceControls(0);
    EXPECT_EQ(controls[1].value, 5000) << "the device keeps what was written";
    EXPECT_FALSE(controls[1].inactive);
    EXPECT_EQ(controls[2].value, 0);
    // Brightness keeps its default of 0 because the write of 100 was outside -64 to 64.
    EXPECT_EQ(controls[0].value, 0) << "a refused write changes nothing";
}

// Control names must be ones the group knows. A misspelt name fails with its full path, and a name
// from the other group also fails.
TEST(SimulatedConfigControls, AMisspeltControlIsAnError)
{
    try {
        simulated::ParseConfig(R"({"cameras": [{"name": "A", "video_proc_amp":
            {"Brightnes": {"min": 0, "max": 1, "step": 1, "default": 0, "caps": 2}}}]})");
        ADD_FAILURE() << "accepted";
    } catch (const simulated::ConfigError& error) {
        EXPECT_NE(std::string(error.what()).find("cameras[0].video_proc_amp.Brightnes"), std::string::npos)
            << error.what();
    }
    EXPECT_THROW(simulated::ParseConfig(R"({"cameras": [{"name": "A", "camera_control":
            {"Brightness": {"min": 0, "max": 1, "step": 1, "default": 0, "caps": 2}}}]})"),
                 simulated::ConfigError)
        << "a control of the other group";
}

} // namespace
} // namespace lensorva
