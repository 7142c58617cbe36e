// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/device_settings.h"
#include "platform/v4l2/v4l2_backend.h"
#include "platform/v4l2/v4l2_controls.h"
#include "support/fake_v4l2.h"
#include "support/printers.h"

#include <gtest/gtest.h>
#include <linux/videodev2.h>

namespace lensorva {
namespace {

using test::FakeV4l2;
using Write = FakeV4l2::ControlWrite;

// A typical USB camera: white balance, exposure and focus with auto switches, a
// disabled auto brightness, pan and tilt in arc seconds, and controls outside the catalogue.
FakeV4l2::Node Webcam()
{
    FakeV4l2::Node node = FakeV4l2::CaptureNode("Webcam");
    auto& c = node.controls;
    c.push_back(FakeV4l2::IntegerControl(V4L2_CID_BRIGHTNESS, "Brightness", -64, 64, 1, 0));
    // Present but flagged disabled, so it must count neither as brightness's auto switch nor as a
    // control of the settings dialog.
    FakeV4l2::Control autoBrightness = FakeV4l2::BooleanControl(V4L2_CID_AUTOBRIGHTNESS, "Brightness, Auto", 0);
    autoBrightness.flags = V4L2_CTRL_FLAG_DISABLED;
    c.push_back(autoBrightness);
    c.push_back(FakeV4l2::IntegerControl(V4L2_CID_CONTRAST, "Contrast", 0, 64, 1, 32));
    c.push_back(FakeV4l2::IntegerControl(V4L2_CID_HUE, "Hue", -40, 40, 1, 0));
    c.push_back(FakeV4l2::IntegerControl(V4L2_CID_SATURATION, "Saturation", 0, 128, 1, 64));
    c.push_back(FakeV4l2::IntegerControl(V4L2_CID_SHARPNESS, "Sharpness", 0, 6, 1, 3));
    c.push_back(FakeV4l2::IntegerControl(V4L2_CID_GAMMA, "Gamma", 72, 500, 1, 100));
    FakeV4l2::Control temperature =
        FakeV4l2::IntegerControl(V4L2_CID_WHITE_BALANCE_TEMPERATURE, "White Balance Temperature", 2800, 6500, 10, 4600);
    // Inactive because the auto white balance below starts at 1; its range is still offered.
    temperature.flags = V4L2_CTRL_FLAG_INACTIVE;
    c.push_back(temperature);
    c.push_back(FakeV4l2::BooleanControl(V4L2_CID_AUTO_WHITE_BALANCE, "White Balance, Automatic", 1));
    c.push_back(FakeV4l2::IntegerControl(V4L2_CID_BACKLIGHT_COMPENSATION, "Backlight Compensation", 0, 2, 1, 1));
    c.push_back(FakeV4l2::IntegerControl(V4L2_CID_GAIN, "Gain", 0, 100, 1, 0));
    // A menu spanning 0 to 2 with every entry present, and no catalogue control behind it.
    c.push_back(FakeV4l2::MenuControl(V4L2_CID_POWER_LINE_FREQUENCY, "Power Line Frequency", 0, 2, 1,
                                      {{0, "Disabled"}, {1, "50 Hz"}, {2, "60 Hz"}}));
    // A class header rather than a control: it carries no value, and the settings list leaves it
    // out.
    FakeV4l2::Control cameraClass;
    cameraClass.id = V4L2_CID_CAMERA_CLASS;
    cameraClass.type = V4L2_CTRL_TYPE_CTRL_CLASS;
    cameraClass.name = "Camera Controls";
    c.push_back(cameraClass);
    // The menu spans 0 to 3, but only entries 1 and 3 exist. It starts at 3, aperture priority, so
    // exposure reads as automatic.
    c.push_back(FakeV4l2::MenuControl(V4L2_CID_EXPOSURE_AUTO, "Auto Exposure", 0, 3, 3,
                                      {{1, "Manual Mode"}, {3, "Aperture Priority Mode"}}));
    FakeV4l2::Control exposure =
        FakeV4l2::IntegerControl(V4L2_CID_EXPOSURE_ABSOLUTE, "Exposure Time, Absolute", 3, 2047, 1, 250);
    // Inactive because the exposure menu starts in an automatic mode.
    exposure.flags = V4L2_CTRL_FLAG_INACTIVE;
    c.push_back(exposure);
    // Arc seconds: 36000 is 10 degrees, and the step of 3600 is one degree.
    c.push_back(FakeV4l2::IntegerControl(V4L2_CID_PAN_ABSOLUTE, "Pan, Absolute", -36000, 36000, 3600, 0));
    c.push_back(FakeV4l2::IntegerControl(V4L2_CID_TILT_ABSOLUTE, "Tilt, Absolute", -36000, 36000, 3600, 0));
    FakeV4l2::Control panReset;
    panReset.id = V4L2_CID_PAN_RESET;
    panReset.type = V4L2_CTRL_TYPE_BUTTON;
    panReset.name = "Pan, Reset";
    // A write-only button with no value, which the settings list shows as a button.
    panReset.flags = V4L2_CTRL_FLAG_WRITE_ONLY;
    c.push_back(panReset);
    c.push_back(FakeV4l2::IntegerControl(V4L2_CID_FOCUS_ABSOLUTE, "Focus, Absolute", 0, 250, 5, 0));
    // Continuous autofocus starts on, so focus reads as automatic.
    c.push_back(FakeV4l2::BooleanControl(V4L2_CID_FOCUS_AUTO, "Focus, Automatic Continuous", 1));
    c.push_back(FakeV4l2::IntegerControl(V4L2_CID_ZOOM_ABSOLUTE, "Zoom, Absolute", 100, 500, 1, 100));
    return node;
}

// kernel is declared first, so it exists when the constructor adds the node and builds the backend
// on it. interfaces stays empty when Controls(0) gives nothing, which is why the tests assert on
// its members before using them.
struct Bound {
    std::shared_ptr<FakeV4l2> kernel = std::make_shared<FakeV4l2>();
    std::unique_ptr<v4l2::Backend> backend;
    CameraControlInterfaces interfaces;

    explicit Bound(FakeV4l2::Node node)
    {
        kernel->Add("/dev/video0", std::move(node));
        backend = std::make_unique<v4l2::Backend>(kernel);
        auto found = backend->Controls(0);
        if (found)
            interfaces = *found;
    }
    // The writes the fake recorded on the node, in order, refused ones included. operator[] would
    // add an empty node if the path were missing.
    std::vector<Write>& writes() { return kernel->nodes["/dev/video0"].writes; }
};

TEST(V4l2Controls, RangesOfTheCatalogue)
{
    Bound camera(Webcam());
    ASSERT_TRUE(camera.interfaces.videoProcAmp);
    ASSERT_TRUE(camera.interfaces.cameraControl);
    IControlInterface& amp = *camera.interfaces.videoProcAmp;
    IControlInterface& cam = *camera.interfaces.cameraControl;

    // The last member of ControlRange is the caps: 3 where a usable auto switch exists and 2 where
    // none does. Brightness gets 2 because its auto switch is disabled.
    EXPECT_EQ(amp.GetRange(VideoProcAmp_Brightness), (ControlRange{-64, 64, 1, 0, 2}))
        << "a disabled auto switch does not count";
    EXPECT_EQ(amp.GetRange(VideoProcAmp_Contrast), (ControlRange{0, 64, 1, 32, 2}));
    EXPECT_EQ(amp.GetRange(VideoProcAmp_Hue), (ControlRange{-40, 40, 1, 0, 2})) << "no HUE_AUTO";
    EXPECT_EQ(amp.GetRange(VideoProcAmp_Gamma), (ControlRange{72, 500, 1, 100, 2}));
    EXPECT_FALSE(amp.GetRange(VideoProcAmp_ColorEnable)) << "V4L2 has no colour enable";
    // The temperature keeps its device range of 2800 to 6500 in steps of 10. It gets 3 from the
    // white-balance switch even though the control is inactive now.
    EXPECT_EQ(amp.GetRange(VideoProcAmp_WhiteBalance), (ControlRange{2800, 6500, 10, 4600, 3}))
        << "inactive while auto is on, still offered";
    EXPECT_EQ(amp.GetRange(VideoProcAmp_BacklightCompensation), (ControlRange{0, 2, 1, 1, 2}));
    EXPECT_EQ(amp.GetRange(VideoProcAmp_Gain), (ControlRange{0, 100, 1, 0, 2}));
    // Property numbers past either end of the catalogue give nothing.
    EXPECT_FALSE(amp.GetRange(10));
    EXPECT_FALSE(amp.GetRange(-1));

    // -36000 to 36000 arc seconds becomes -10 to 10 degrees, and the 3600 step becomes one degree.
    EXPECT_EQ(cam.GetRange(CameraControl_Pan), (ControlRange{-10, 10, 1, 0, 2})) << "arc seconds as degrees";
    EXPECT_EQ(cam.GetRange(CameraControl_Tilt), (ControlRange{-10, 10, 1, 0, 2}));
    EXPECT_FALSE(cam.GetRange(CameraControl_Roll));
    EXPECT_EQ(cam.GetRange(CameraControl_Zoom), (ControlRange{100, 500, 1, 100, 2}));
    // 3 to 2047 units of 100 µs: 2^-11 s (4.9 units) up to 2^-3 s (1250 units); 250 units = 2^-5.3 s.
    EXPECT_EQ(cam.GetRange(CameraControl_Exposure), (ControlRange{-11, -3, 1, -5, 3}));
    EXPECT_FALSE(cam.GetRange(CameraControl_Iris)) << "absent on this camera";
    // Focus keeps the device's 0 to 250 in steps of 5 and gets 3 from its continuous auto switch.
    EXPECT_EQ(cam.GetRange(CameraControl_Focus), (ControlRange{0, 250, 5, 0, 3}));
    EXPECT_TRUE(camera.writes().empty()) << "reading ranges writes nothing";
}

TEST(V4l2Controls, ManualWritesSwitchAutoOffFirstAutoWritesOnlySwitchOn)
{
    Bound camera(Webcam());
    IControlInterface& amp = *camera.interfaces.videoProcAmp;
    IControlInterface& cam = *camera.interfaces.cameraControl;

    // Auto white balance starts at 1, so a manual value first writes the switch off and then the
    // temperature: the first two writes.
    EXPECT_TRUE(amp.Set(VideoProcAmp_WhiteBalance, 3000, ControlFlagManual));
    // An auto request writes only the switch; the 4600 is not written.
    EXPECT_TRUE(amp.Set(VideoProcAmp_WhiteBalance, 4600, ControlFlagAuto));
    EXPECT_TRUE(amp.Set(VideoProcAmp_Contrast, 10, ControlFlagManual));
    EXPECT_TRUE(amp.Set(VideoProcAmp_Brightness, -5, ControlFlagManual)) << "its auto switch is disabled";
    // -6 means 2^-6 s, which is 10000 × 2^-6 = 156.25 units of 100 µs. It is written as 156 after
    // EXPOSURE_AUTO is set to manual.
    EXPECT_TRUE(cam.Set(CameraControl_Exposure, -6, ControlFlagManual));
    // The menu offers aperture priority (3) but no plain auto (0), so auto exposure writes 3.
    EXPECT_TRUE(cam.Set(CameraControl_Exposure, -6, ControlFlagAuto));
    // 5 degrees × 3600 gives 18000 arc seconds. The -20 degrees on the next line would be -72000
    // and is held at the device's minimum of -36000.
    EXPECT_TRUE(cam.Set(CameraControl_Pan, 5, ControlFlagManual));
    EXPECT_TRUE(cam.Set(CameraControl_Tilt, -20, ControlFlagManual));
    // Auto focus writes only the switch, even though it already holds 1; the 135 is not written.
    EXPECT_TRUE(cam.Set(CameraControl_Focus, 135, ControlFlagAuto));
    EXPECT_EQ(camera.writes(), (std::vector<Write>{
                                   {V4L2_CID_AUTO_WHITE_BALANCE, 0},
                                   {V4L2_CID_WHITE_BALANCE_TEMPERATURE, 3000},
                                   {V4L2_CID_AUTO_WHITE_BALANCE, 1},
                                   {V4L2_CID_CONTRAST, 10},
                                   {V4L2_CID_BRIGHTNESS, -5},
                                   {V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_MANUAL},
                                   {V4L2_CID_EXPOSURE_ABSOLUTE, 156}, // 2^-6 s = 156.25 units
                                   {V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_APERTURE_PRIORITY},
                                   {V4L2_CID_PAN_ABSOLUTE, 18000},
                                   {V4L2_CID_TILT_ABSOLUTE, -36000}, // kept inside the device's range
                                   {V4L2_CID_FOCUS_AUTO, 1},
                               }));
}

TEST(V4l2Controls, ReadsWhatTheDeviceHoldsInCatalogueUnits)
{
    Bound camera(Webcam());
    IControlInterface& amp = *camera.interfaces.videoProcAmp;
    IControlInterface& cam = *camera.interfaces.cameraControl;
    // Expected reads: a value in catalogue units with the manual or the auto flag.
    const auto manual = [](int32_t value) { return std::optional(ControlState{value, ControlFlagManual}); };
    const auto automatic = [](int32_t value) { return std::optional(ControlState{value, ControlFlagAuto}); };

    // Brightness reads as manual because its only auto switch is disabled.
    EXPECT_EQ(amp.Get(VideoProcAmp_Brightness), manual(0));
    EXPECT_EQ(amp.Get(VideoProcAmp_WhiteBalance), automatic(4600));
    // 250 units is 0.025 s, about 2^-5.3, which gives -5. Menu value 3 reads as auto.
    EXPECT_EQ(cam.Get(CameraControl_Exposure), automatic(-5)) << "250 units, aperture priority";
    EXPECT_EQ(cam.Get(CameraControl_Focus), automatic(0));
    EXPECT_FALSE(cam.Get(CameraControl_Roll));
    EXPECT_FALSE(amp.Get(VideoProcAmp_ColorEnable));
    EXPECT_TRUE(camera.writes().empty()) << "reading writes nothing";

    struct Case {
        uint32_t id;
        int32_t value;
        bool cameraControl;
        int property;
        std::optional<ControlState> read;
    };
    // The cases run in order on one camera, each changing one control as the camera itself would,
    // so later cases see the modes earlier ones left. Shutter priority reads as manual and plain
    // auto (0) as automatic, although this menu has no entry 0. 1250 units is exactly 2^-3 s. Pan
    // 18000 / 3600 gives 5 degrees. With the switch at 0, white balance reads as a manual 4600,
    // then 3000.
    const Case cases[] = {
        {V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_SHUTTER_PRIORITY, true, CameraControl_Exposure, manual(-5)},
        {V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_AUTO, true, CameraControl_Exposure, automatic(-5)},
        {V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_MANUAL, true, CameraControl_Exposure, manual(-5)},
        {V4L2_CID_EXPOSURE_ABSOLUTE, 1250, true, CameraControl_Exposure, manual(-3)},
        {V4L2_CID_PAN_ABSOLUTE, 18000, true, CameraControl_Pan, manual(5)},
        {V4L2_CID_AUTO_WHITE_BALANCE, 0, false, VideoProcAmp_WhiteBalance, manual(4600)},
        {V4L2_CID_WHITE_BALANCE_TEMPERATURE, 3000, false, VideoProcAmp_WhiteBalance, manual(3000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // ChangeOnCamera changes the value without any write by the program, so writes stays empty
        // through the loop.
        camera.kernel->ChangeOnCamera("/dev/video0", c.id, c.value);
        EXPECT_EQ((c.cameraControl ? cam : amp).Get(c.property), c.read);
    }
    EXPECT_TRUE(camera.writes().empty());
}

TEST(V4l2Controls, RefusedWritesReachNothing)
{
    Bound camera(Webcam());
    IControlInterface& amp = *camera.interfaces.videoProcAmp;
    IControlInterface& cam = *camera.interfaces.cameraControl;
    // Contrast has no auto switch, and brightness's is disabled. There is no colour enable, and
    // this camera has no roll or iris. 3 is neither auto nor manual alone, and 7 is refused as a
    // camera-control property. None of these reaches the device.
    EXPECT_FALSE(amp.Set(VideoProcAmp_Contrast, 10, ControlFlagAuto)) << "no auto mode";
    EXPECT_FALSE(amp.Set(VideoProcAmp_Brightness, 0, ControlFlagAuto)) << "auto switch disabled";
    EXPECT_FALSE(amp.Set(VideoProcAmp_ColorEnable, 1, ControlFlagManual));
    EXPECT_FALSE(cam.Set(CameraControl_Roll, 1, ControlFlagManual));
    EXPECT_FALSE(cam.Set(CameraControl_Iris, 1, ControlFlagManual));
    EXPECT_FALSE(cam.Set(CameraControl_Focus, 1, 3)) << "a flag other than auto or manual";
    EXPECT_FALSE(cam.Set(7, 1, ControlFlagManual));
    EXPECT_TRUE(camera.writes().empty());
}

TEST(V4l2Controls, AFailingAutoSwitchStillLetsTheValueThrough)
{
    // Two failures are prepared: the white-balance switch refuses writes with EBUSY, and the gain
    // value refuses them with EIO.
    FakeV4l2::Node node = Webcam();
    for (auto& control : node.controls)
        if (control.id == V4L2_CID_AUTO_WHITE_BALANCE) {
            control.value = 0; // already off, or the value would be refused (EACCES)
            control.writeError = EBUSY;
        } else if (control.id == V4L2_CID_GAIN) {
            control.writeError = EIO;
        }
    Bound camera(std::move(node));
    IControlInterface& amp = *camera.interfaces.videoProcAmp;
    // This succeeds because the switch already reads 0 and is skipped, so its EBUSY never happens
    // and only the temperature is written.
    EXPECT_TRUE(amp.Set(VideoProcAmp_WhiteBalance, 3000, ControlFlagManual));
    // The gain write is tried and recorded, then refused, so Set reports false.
    EXPECT_FALSE(amp.Set(VideoProcAmp_Gain, 3, ControlFlagManual)) << "the value itself refused";
    // A switch that is off already is not written again: one operation, one write.
    EXPECT_EQ(camera.writes(), (std::vector<Write>{{V4L2_CID_WHITE_BALANCE_TEMPERATURE, 3000}, {V4L2_CID_GAIN, 3}}));
}

TEST(V4l2Controls, ExposureAutoWithoutAperturePriorityIsPlainAuto)
{
    // A camera whose only controls belong to the camera-control group.
    FakeV4l2::Node node = FakeV4l2::CaptureNode("Exposure only");
    node.controls.push_back(FakeV4l2::MenuControl(V4L2_CID_EXPOSURE_AUTO, "Auto Exposure", 0, 1, 0,
                                                  {{0, "Auto Mode"}, {1, "Manual Mode"}}));
    // 1 to 10000 units of 100 µs is about 2^-13.3 s up to exactly 1 s.
    node.controls.push_back(FakeV4l2::IntegerControl(V4L2_CID_EXPOSURE_ABSOLUTE, "Exposure", 1, 10000, 1, 10000));
    Bound camera(std::move(node));
    EXPECT_FALSE(camera.interfaces.videoProcAmp) << "no control of that group: no interface";
    ASSERT_TRUE(camera.interfaces.cameraControl);
    IControlInterface& cam = *camera.interfaces.cameraControl;
    // 2^-13 s is 1.22 units, the lowest power of two at or above 1 unit. 10000 units is 2^0, which
    // is also the default.
    EXPECT_EQ(cam.GetRange(CameraControl_Exposure), (ControlRange{-13, 0, 1, 0, 3}));
    // With no aperture priority in the menu, auto writes its entry 0, plain auto.
    EXPECT_TRUE(cam.Set(CameraControl_Exposure, 0, ControlFlagAuto));
    // 2^-13 s is 1.22 units, written as 1 after the switch to manual.
    EXPECT_TRUE(cam.Set(CameraControl_Exposure, -13, ControlFlagManual));
    EXPECT_EQ(camera.writes(), (std::vector<Write>{{V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_AUTO},
                                                   {V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_MANUAL},
                                                   {V4L2_CID_EXPOSURE_ABSOLUTE, 1}}));
}

TEST(V4l2Controls, ExposureAutoOnlyWhenTheMenuOffersAnAutomaticMode)
{
    // uvcvideo: the menu always spans 0..3; only the query of each entry tells
    // which modes the camera has.
    struct Case {
        std::map<uint32_t, std::string> entries;
        int32_t caps;
        std::optional<int32_t> autoWrite; // nullopt: auto refused without a write
    };
    // Aperture priority is chosen whenever it is offered, even beside plain auto. Plain auto is
    // chosen when it is the only automatic entry. With only manual, or manual and shutter
    // priority, the caps lose auto and an auto Set fails without writing.
    const Case cases[] = {
        {{{1, "Manual Mode"}, {3, "Aperture Priority Mode"}}, ControlFlagAuto | ControlFlagManual, 3},
        {{{0, "Auto Mode"}, {1, "Manual Mode"}}, ControlFlagAuto | ControlFlagManual, 0},
        {{{0, "Auto Mode"}, {1, "Manual Mode"}, {3, "Aperture Priority Mode"}}, ControlFlagAuto | ControlFlagManual, 3},
        {{{1, "Manual Mode"}}, ControlFlagManual, std::nullopt},
        {{{1, "Manual Mode"}, {2, "Shutter Priority Mode"}}, ControlFlagManual, std::nullopt},
    };
    for (const Case& c : cases) {
        // Two cases have two entries each, so the trace number alone does not tell them apart.
        SCOPED_TRACE(c.entries.size());
        FakeV4l2::Node node = FakeV4l2::CaptureNode("Camera");
        node.controls.push_back(FakeV4l2::MenuControl(V4L2_CID_EXPOSURE_AUTO, "Auto Exposure", 0, 3, 1, c.entries));
        node.controls.push_back(FakeV4l2::IntegerControl(V4L2_CID_EXPOSURE_ABSOLUTE, "Exposure", 1, 10000, 1, 156));
        Bound camera(std::move(node));
        ASSERT_TRUE(camera.interfaces.cameraControl);
        IControlInterface& cam = *camera.interfaces.cameraControl;
        ASSERT_TRUE(cam.GetRange(CameraControl_Exposure));
        EXPECT_EQ(cam.GetRange(CameraControl_Exposure)->CapsFlags, c.caps);
        // An auto Set succeeds exactly when an auto write is expected.
        EXPECT_EQ(cam.Set(CameraControl_Exposure, 0, ControlFlagAuto), c.autoWrite.has_value());
        if (c.autoWrite)
            EXPECT_EQ(camera.writes(), (std::vector<Write>{{V4L2_CID_EXPOSURE_AUTO, *c.autoWrite}}));
        else
            EXPECT_TRUE(camera.writes().empty());
    }
}

TEST(V4l2Controls, UnitConversions)
{
    using v4l2::ControlUnit;
    // Builds a device control with only the range fields filled in; the other fields keep their
    // defaults.
    const auto control = [](int32_t min, int32_t max, int32_t step, int32_t def) {
        v4l2::Device::Control c;
        c.minimum = min;
        c.maximum = max;
        c.step = step;
        c.defaultValue = def;
        return c;
    };
    struct RangeCase {
        ControlUnit unit;
        v4l2::Device::Control device;
        ControlRange expected;
    };
    // ConvertRange leaves the caps at 0. In exponent terms: 1 to 10000 units gives -13 to 0. 0
    // units is taken as 1, and 5000 units, 0.5 s, gives -1. 1250 and 2500 units are exactly 2^-3
    // and 2^-2, and the device step 7 becomes 1. 170 to 250 holds no power of two (156.25 and
    // 312.5 lie outside), so minimum, maximum and default all become -6.
    const RangeCase ranges[] = {
        {ControlUnit::Same, control(-5, 7, 3, 2), {-5, 7, 3, 2, 0}},
        {ControlUnit::Log2Seconds, control(1, 10000, 1, 10000), {-13, 0, 1, 0, 0}},
        {ControlUnit::Log2Seconds, control(0, 5000, 1, 5000), {-13, -1, 1, -1, 0}},   // 0 units: from 1
        {ControlUnit::Log2Seconds, control(1250, 2500, 7, 1800), {-3, -2, 1, -2, 0}}, // powers exactly
        {ControlUnit::Log2Seconds, control(170, 250, 1, 200), {-6, -6, 1, -6, 0}},    // no power inside
        {ControlUnit::Degrees, control(-5400, 5400, 1, 1800), {-1, 1, 1, 1, 0}},      // inwards; half away
        {ControlUnit::Degrees, control(-1000, 1000, 1, 0), {0, 0, 1, 0, 0}},
        {ControlUnit::Degrees, control(-648000, 648000, 7200, -3600), {-180, 180, 2, -1, 0}},
    };
    // In degrees: ±5400 arc seconds is ±1.5°, rounded inwards to ±1, while the default of 1800,
    // 0.5°, rounds away from zero to 1. ±1000 is under a degree each way, so the range is 0 to 0.
    // ±648000 is ±180°, the 7200 step is 2°, and -3600 is -1°.
    for (const RangeCase& c : ranges)
        EXPECT_EQ(v4l2::ConvertRange(c.unit, c.device), c.expected) << c.device.minimum << ".." << c.device.maximum;

    struct ValueCase {
        ControlUnit unit;
        int32_t value;
        int32_t device;
    };
    // Device limits for the value cases: exposure from 3 to 2047 units, pan ±36000 arc seconds in
    // steps of 3600.
    const auto exposure = control(3, 2047, 1, 250);
    const auto pan = control(-36000, 36000, 3600, 0);
    // -5 gives 10000 / 32 = 312.5, written as 313. -13 gives 1.22 units, raised to the minimum 3.
    // 0 gives 10000 units, lowered to 2047. Huge exponents either way land on the ends. -3° gives
    // -10800, and 1000000° stops at 36000. Same passes 99999 unchanged, beyond the exposure
    // maximum.
    const ValueCase values[] = {
        {ControlUnit::Log2Seconds, -5, 313},
        {ControlUnit::Log2Seconds, -3, 1250},
        {ControlUnit::Log2Seconds, -13, 3},
        {ControlUnit::Log2Seconds, 0, 2047},
        {ControlUnit::Log2Seconds, 2000000000, 2047},
        {ControlUnit::Log2Seconds, -2000000000, 3},
        {ControlUnit::Degrees, -3, -10800},
        {ControlUnit::Degrees, 1000000, 36000},
        {ControlUnit::Same, 99999, 99999},
    };
    // Degree cases use the pan limits; all others use the exposure limits.
    for (const ValueCase& c : values)
        EXPECT_EQ(v4l2::ToDeviceValue(c.unit, c.value, c.unit == ControlUnit::Degrees ? pan : exposure), c.device)
            << c.value;
}

TEST(V4l2Controls, CamerasOutOfRangeAndTheOpenNode)
{
    auto kernel = std::make_shared<FakeV4l2>();
    kernel->Add("/dev/video0", Webcam());
    kernel->Add("/dev/video1", FakeV4l2::CaptureNode("No controls"));
    v4l2::Backend backend(kernel);
    // Indexes outside the two cameras give nothing.
    EXPECT_FALSE(backend.Controls(-1));
    EXPECT_FALSE(backend.Controls(2)) << "past the end";
    // Camera 1 exists but has no controls, so both groups are empty and its node is already closed
    // again.
    const auto bare = backend.Controls(1);
    ASSERT_TRUE(bare) << "the camera exists";
    EXPECT_FALSE(bare->videoProcAmp);
    EXPECT_FALSE(bare->cameraControl);
    EXPECT_EQ(kernel->openCount, kernel->closeCount);
    {
        auto bound = backend.Controls(0);
        ASSERT_TRUE(bound && bound->videoProcAmp && bound->cameraControl);
        // Both interfaces share one open node, closed only once both are released.
        EXPECT_EQ(kernel->openCount, kernel->closeCount + 1) << "both groups share one open node";
    }
    EXPECT_EQ(kernel->openCount, kernel->closeCount) << "closed when the groups are released";
}

TEST(V4l2Controls, EveryControlForTheSettingsDialog)
{
    // Contrast is set to 40, unlike its default of 32, so the value read and the default can be
    // told apart.
    FakeV4l2::Node node = Webcam();
    for (auto& control : node.controls)
        if (control.id == V4L2_CID_CONTRAST)
            control.value = 40;
    auto kernel = std::make_shared<FakeV4l2>();
    kernel->Add("/dev/video0", std::move(node));
    v4l2::Backend backend(kernel);

    const auto controls = backend.DeviceControls(0);
    std::vector<unsigned> ids;
    for (const auto& control : controls)
        ids.push_back(control.id);
    EXPECT_EQ(ids, (std::vector<unsigned>{
                       V4L2_CID_BRIGHTNESS, V4L2_CID_CONTRAST, V4L2_CID_SATURATION, V4L2_CID_HUE,
                       V4L2_CID_AUTO_WHITE_BALANCE, V4L2_CID_GAMMA, V4L2_CID_GAIN, V4L2_CID_POWER_LINE_FREQUENCY,
                       V4L2_CID_WHITE_BALANCE_TEMPERATURE, V4L2_CID_SHARPNESS, V4L2_CID_BACKLIGHT_COMPENSATION,
                       V4L2_CID_EXPOSURE_AUTO, V4L2_CID_EXPOSURE_ABSOLUTE, V4L2_CID_PAN_RESET, V4L2_CID_PAN_ABSOLUTE,
                       V4L2_CID_TILT_ABSOLUTE, V4L2_CID_FOCUS_ABSOLUTE, V4L2_CID_FOCUS_AUTO, V4L2_CID_ZOOM_ABSOLUTE}))
        << "in id order; the class header and the disabled auto brightness left out";
    // Returns a copy of the first control with the id. Otherwise it records a failure and returns
    // a default DeviceControlInfo, so the test goes on.
    const auto find = [&](unsigned id) {
        for (const auto& control : controls)
            if (control.id == id)
                return control;
        ADD_FAILURE() << "no control " << id;
        return DeviceControlInfo{};
    };
    const auto contrast = find(V4L2_CID_CONTRAST);
    EXPECT_EQ(contrast.name, "Contrast");
    EXPECT_EQ(contrast.kind, DeviceControlInfo::Kind::Integer);
    EXPECT_EQ(contrast.value, 40) << "the value the device holds";
    EXPECT_EQ(contrast.defaultValue, 32);
    EXPECT_EQ(find(V4L2_CID_AUTO_WHITE_BALANCE).kind, DeviceControlInfo::Kind::Boolean);
    EXPECT_TRUE(find(V4L2_CID_WHITE_BALANCE_TEMPERATURE).inactive);
    EXPECT_FALSE(contrast.inactive);
    const auto exposureAuto = find(V4L2_CID_EXPOSURE_AUTO);
    EXPECT_EQ(exposureAuto.kind, DeviceControlInfo::Kind::Menu);
    EXPECT_EQ(exposureAuto.menuItems,
              (std::vector<std::pair<long long, std::string>>{{1, "Manual Mode"}, {3, "Aperture Priority Mode"}}))
        << "holes in the menu are skipped";
    EXPECT_EQ(exposureAuto.value, 3);
    EXPECT_EQ(find(V4L2_CID_PAN_RESET).kind, DeviceControlInfo::Kind::Button);

    // 2 is an entry of the power-line menu. For EXPOSURE_AUTO, 2 is not an entry; the write still
    // reaches the device, which refuses it. 1 << 40 does not fit in 32 bits and is refused before
    // any write. Camera 1 has no contrast.
    EXPECT_TRUE(backend.SetDeviceControl(0, V4L2_CID_POWER_LINE_FREQUENCY, 2));
    EXPECT_FALSE(backend.SetDeviceControl(0, V4L2_CID_EXPOSURE_AUTO, 2)) << "not in the menu";
    EXPECT_FALSE(backend.SetDeviceControl(0, V4L2_CID_CONTRAST, 1LL << 40));
    EXPECT_FALSE(backend.SetDeviceControl(1, V4L2_CID_CONTRAST, 1));
    EXPECT_EQ(kernel->nodes["/dev/video0"].writes,
              (std::vector<Write>{{V4L2_CID_POWER_LINE_FREQUENCY, 2}, {V4L2_CID_EXPOSURE_AUTO, 2}}));
    // A camera without controls gives an empty list, and every open made by these calls has been
    // closed.
    EXPECT_TRUE(backend.DeviceControls(1).empty());
    EXPECT_EQ(kernel->openCount, kernel->closeCount);
}

// Returns a copy of the first control with the id, or nullopt; unlike find above, it records no
// failure.
std::optional<DeviceControlInfo> Find(const std::vector<DeviceControlInfo>& list, unsigned id)
{
    for (const auto& info : list)
        if (info.id == id)
            return info;
    return std::nullopt;
}

TEST(V4l2DeviceSettings, StayBoundToTheirDeviceWhateverComesOrGoes)
{
    auto kernel = std::make_shared<FakeV4l2>();
    kernel->Add("/dev/video0", Webcam());
    kernel->Add("/dev/video2", Webcam());
    v4l2::Backend backend(kernel);
    // Index 1 is the second node, /dev/video2, and index 2 is past the end.
    auto settings = backend.OpenDeviceSettings(1);
    ASSERT_TRUE(settings);
    EXPECT_FALSE(backend.OpenDeviceSettings(2));

    // The first camera leaves: position 1 no longer exists, the dialog's camera still does.
    kernel->nodes.erase("/dev/video0");
    kernel->nodeOrder.erase(kernel->nodeOrder.begin());
    // The settings object holds its own open node, so removing the first camera from the list
    // changes nothing for it, and the write lands on /dev/video2.
    EXPECT_TRUE(settings->Set(V4L2_CID_CONTRAST, 20).ok);
    EXPECT_EQ(kernel->nodes["/dev/video2"].writes, (std::vector<Write>{{V4L2_CID_CONTRAST, 20}}));
    const int opens = kernel->openCount;
    settings->Controls();
    settings->Set(V4L2_CID_CONTRAST, 21);
    EXPECT_EQ(kernel->openCount, opens) << "no re-scan and no new open per write";

    kernel->Unplug("/dev/video2");
    // Once the camera is unplugged, a write fails with the system's error text followed by a
    // reason in brackets.
    const ControlWriteResult gone = settings->Set(V4L2_CID_CONTRAST, 22);
    EXPECT_FALSE(gone.ok);
    EXPECT_EQ(gone.error, "No such device (the camera is gone)");
}

TEST(V4l2DeviceSettings, RefusalsCarryTheReasonAndTheCamerasChangesArrive)
{
    FakeV4l2::Node node = Webcam();
    for (auto& control : node.controls)
        if (control.id == V4L2_CID_GAIN)
            control.writeError = EBUSY;
    auto kernel = std::make_shared<FakeV4l2>();
    kernel->Add("/dev/video0", std::move(node));
    v4l2::Backend backend(kernel);
    auto settings = backend.OpenDeviceSettings(0);
    ASSERT_TRUE(settings);
    // More than ten subscriptions, one for each control of Webcam.
    EXPECT_GT(kernel->nodes["/dev/video0"].subscribedEvents, 10) << "one subscription per control";
    // Drains the initial report of each control, so later calls hold only what follows.
    settings->TakeChanges(); // the initial state of each

    // The exposure time is inactive while the menu is in aperture priority, so the refusal carries
    // the EACCES text and that reason.
    const ControlWriteResult inactive = settings->Set(V4L2_CID_EXPOSURE_ABSOLUTE, 300);
    EXPECT_FALSE(inactive.ok);
    EXPECT_EQ(inactive.error, "Permission denied (inactive: its automatic mode is on)");
    EXPECT_EQ(settings->Set(V4L2_CID_GAIN, 3).error, "Device or resource busy (the camera is busy)");

    // Auto exposure off: the exposure time becomes active, and the dialog hears of it.
    ASSERT_TRUE(settings->Set(V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_MANUAL).ok);
    auto changes = settings->TakeChanges();
    // Exactly one change: the menu write is not echoed back, but the exposure time becoming active
    // is.
    ASSERT_EQ(changes.size(), 1u) << "its own write is not echoed, the dependant's flag is";
    EXPECT_EQ(changes[0].id, V4L2_CID_EXPOSURE_ABSOLUTE);
    EXPECT_FALSE(changes[0].inactive);
    EXPECT_TRUE(settings->Set(V4L2_CID_EXPOSURE_ABSOLUTE, 300).ok);

    // The camera moves values by itself; only the latest of each arrives.
    kernel->ChangeOnCamera("/dev/video0", V4L2_CID_WHITE_BALANCE_TEMPERATURE, 5000);
    kernel->ChangeOnCamera("/dev/video0", V4L2_CID_WHITE_BALANCE_TEMPERATURE, 5200);
    // Two camera changes of the same control collapse to the latest, 5200, and a second
    // TakeChanges then finds nothing.
    changes = settings->TakeChanges();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].value, 5200);
    EXPECT_TRUE(settings->TakeChanges().empty());
    ASSERT_TRUE(Find(settings->Controls(), V4L2_CID_EXPOSURE_ABSOLUTE));
    // Controls reads back the 300 that was written once the exposure time became active.
    EXPECT_EQ(Find(settings->Controls(), V4L2_CID_EXPOSURE_ABSOLUTE)->value, 300);
}

TEST(V4l2Controls, SettingsDialogControlsThatStandForACatalogueControl)
{
    // A fake kernel with no nodes: the link from a control id to the catalogue needs no device.
    v4l2::Backend backend(std::make_shared<FakeV4l2>());
    struct Case {
        uint32_t id;
        std::optional<CatalogueControlLink> link;
    };
    // The link fields are: the group (true for camera control), the catalogue property, whether
    // the id is that property's auto switch, and whether its value stays in the device's own units
    // rather than catalogue units.
    const Case cases[] = {
        {V4L2_CID_BRIGHTNESS, CatalogueControlLink{false, VideoProcAmp_Brightness, false}},
        {V4L2_CID_AUTO_WHITE_BALANCE, CatalogueControlLink{false, VideoProcAmp_WhiteBalance, true}},
        {V4L2_CID_WHITE_BALANCE_TEMPERATURE, CatalogueControlLink{false, VideoProcAmp_WhiteBalance, false}},
        {V4L2_CID_FOCUS_AUTO, CatalogueControlLink{true, CameraControl_Focus, true}},
        {V4L2_CID_ZOOM_ABSOLUTE, CatalogueControlLink{true, CameraControl_Zoom, false}},
        // Other units or a mode menu: the same control, in the device's own terms.
        {V4L2_CID_EXPOSURE_ABSOLUTE, CatalogueControlLink{true, CameraControl_Exposure, false, true}},
        {V4L2_CID_EXPOSURE_AUTO, CatalogueControlLink{true, CameraControl_Exposure, true, true}},
        {V4L2_CID_PAN_ABSOLUTE, CatalogueControlLink{true, CameraControl_Pan, false, true}},
        {V4L2_CID_POWER_LINE_FREQUENCY, std::nullopt},
        {0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const auto link = backend.CatalogueControl(c.id);
        // Presence must match, and for a link every field must match too.
        ASSERT_EQ(link.has_value(), c.link.has_value());
        if (link) {
            EXPECT_EQ(link->cameraControl, c.link->cameraControl);
            EXPECT_EQ(link->property, c.link->property);
            EXPECT_EQ(link->autoSwitch, c.link->autoSwitch);
            EXPECT_EQ(link->deviceUnits, c.link->deviceUnits);
        }
    }
}

} // namespace
} // namespace lensorva
