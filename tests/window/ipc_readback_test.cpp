// SPDX-License-Identifier: GPL-3.0-or-later
// The read-back commands, the values a write leaves on the device, and the frame-rate
// choice, on simulated cameras.
#include "platform/json_reader.h"
#include "support/ipc_window.h"
#include "support/test_support.h"
#include "support/window_parts.h"
#include "support/window_widgets.h"

#include "camera/capture_controller.h"
#include "camera/format_list_box.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>

namespace lensorva::test {
namespace {

// The status that ends every request that runs to its end.
const QString kUpdated = QStringLiteral("OK: Parameters updated");
// The status of a successful control listing.
const QString kListed = QStringLiteral("OK: Controls listed");

// Brightness without an auto mode, white balance and focus with one; the first format offers
// three rates, the second none of its own (the camera's 200).
const char* const kCameras = R"({"cameras": [
  {"name": "Brio", "serial": "B-17", "fps": 200,
   "formats": [{"width": 64, "height": 48, "fourcc": "MJPG", "fps": [15, 200, 5]},
               {"width": 32, "height": 24, "fourcc": "YUY2"}],
   "video_proc_amp": {"Brightness": {"min": -64, "max": 64, "step": 1, "default": 0, "caps": 2},
                      "WhiteBalance": {"min": 2800, "max": 6500, "step": 10, "default": 4600, "caps": 3}},
   "camera_control": {"Focus": {"min": 0, "max": 255, "step": 5, "default": 30, "caps": 3}}},
  {"name": "Plain", "formats": [{"width": 32, "height": 24, "fourcc": "YUY2"}]}
]})";

class IpcReadbackTest : public IpcWindowTest {
protected:
    // The cameras are written before the window is created, so the window starts with them.
    void SetUp() override
    {
        WriteCameras(kCameras);
        CreateWindow();
    }

    // The compact JSON text of the answer's member `name`; empty when it has none.
    std::string Member(const std::string& request, const char* name)
    {
        // The answer is turned into text and parsed again; an unparsable answer or a missing
        // member gives an empty string.
        const std::optional<TJsonValue> answer = ParseJson(Run(request).ToJsonText());
        const TJsonValue* member = answer ? answer->Find(name) : nullptr;
        return member ? WriteJson(*member) : std::string();
    }

    // The frame-rate box of the window, found by its object name.
    QComboBox& Rates() { return *Widget<QComboBox>(*form, "cbFrameRate"); }
    QStringList RateTexts()
    {
        QStringList texts;
        for (int i = 0; i < Rates().count(); ++i)
            texts << Rates().itemText(i);
        return texts;
    }
};

// A control as the read-back lists it, with %1 standing for the value; it has no auto mode, so
// "auto" is null.
const std::string kBrightness =
    R"({"name":"VideoProcAmp_Brightness","type":"integer","min":-64,"max":64,"step":1,"default":0,"value":%1,"auto":null,"inactive":false})";

std::string Brightness(int value)
{
    return QString::fromStdString(kBrightness).arg(value).toStdString();
}

TEST_F(IpcReadbackTest, AWriteAnswersWithWhatTheDeviceKept)
{
    EXPECT_EQ(Statuses(R"({"Brightness": 99999})"), QStringList{kUpdated});
    // The answer carries the value the device kept, 64, not the 99999 that was sent.
    EXPECT_EQ(Member(R"({"Brightness": 99999})", "Applied"), R"({"VideoProcAmp_Brightness":64})") << "clamped";
    // "Bright" is a part of Brightness, so its 7 replaces the earlier -5. Focus 42 becomes 40,
    // which fits its step of 5. Each control is reported once.
    EXPECT_EQ(Member(R"({"Brightness": -5, "Focus": 42, "Bright": 7})", "Applied"),
              R"({"VideoProcAmp_Brightness":7,"CameraControl_Focus":40})")
        << "each control once, after the whole request; focus snapped to its step";
    EXPECT_EQ(Member(R"({"command": "LIST_CAMERAS"})", "Applied"), "") << "no value member, no read-back";
    // The Applied member comes before the Status member in the answer text.
    EXPECT_EQ(Run(R"({"Brightness": 3})").ToJsonText(),
              R"({"Applied":{"VideoProcAmp_Brightness":3},"Status":"OK: Parameters updated"})")
        << "the status still ends the answer";
}

TEST_F(IpcReadbackTest, ListControlsReadsEveryControlFromTheDevice)
{
    // Brightness 12 is kept. With WhiteBalance's auto mode on, its value reads back as the default
    // 4600 and is marked inactive.
    ASSERT_EQ(Statuses(R"({"Brightness": 12, "auto_WhiteBalance": true})"), QStringList{kUpdated});
    EXPECT_EQ(Statuses(R"({"command": "LIST_CONTROLS"})"), (QStringList{kListed, kUpdated}));
    const std::string controls = Member(R"({"command": "LIST_CONTROLS"})", "Controls");
    EXPECT_EQ(
        controls,
        std::string("[") + Brightness(12) +
            R"(,{"name":"VideoProcAmp_WhiteBalance","type":"integer","min":2800,"max":6500,"step":10,"default":4600,"value":4600,"auto":true,"inactive":true})"
            R"(,{"name":"CameraControl_Focus","type":"integer","min":0,"max":255,"step":5,"default":30,"value":30,"auto":true,"inactive":true}])")
        << "a value is inactive while its auto mode is on";
}

TEST_F(IpcReadbackTest, GetControlsTakesNameFragments)
{
    struct Case {
        const char* names;
        QStringList statuses;
        std::string controls;
    };
    // Each case gives the names value, the expected statuses and, where checked, the exact
    // Controls text.
    const Case cases[] = {
        {R"(["Bright"])", {kListed, kUpdated}, std::string("[") + Brightness(0) + "]"},
        {R"(["Focus", "Brightness", "Bright"])", {kListed, kUpdated}, ""}, // list order, each once
        {R"(["Bright", "Zoom"])", {"Error: no control matches Zoom", kUpdated}, ""},
        {R"(["brightness"])", {"Error: no control matches brightness", kUpdated}, ""}, // case counts
        {R"([""])", {"Error: no control matches ", kUpdated}, ""},
        {R"("Bright")", {R"(Error: "names" must be an array of control names)", kUpdated}, ""},
        {R"([1])", {R"(Error: "names" must be an array of control names)", kUpdated}, ""},
    };
    for (const Case& c : cases) {
        const std::string request = std::string(R"({"command": "GET_CONTROLS", "names": )") + c.names + "}";
        EXPECT_EQ(Statuses(request), c.statuses) << c.names;
        const std::string controls = Member(request, "Controls");
        if (!c.controls.empty()) {
            EXPECT_EQ(controls, c.controls) << c.names;
        }
        // An error status means the answer has no Controls member at all.
        if (c.statuses.first() != kListed) {
            EXPECT_EQ(controls, "") << c.names;
        }
    }
    const std::string two =
        Member(R"({"command": "GET_CONTROLS", "names": ["Focus", "Brightness", "Bright"]})", "Controls");
    // Brightness is listed first, at offset 2 just after `[{`, although Focus was named first, and
    // it is not listed a second time.
    EXPECT_EQ(two.find(R"("name":"VideoProcAmp_Brightness")"), 2u);
    EXPECT_NE(two.find(R"("name":"CameraControl_Focus")"), std::string::npos);
    EXPECT_EQ(two.find("VideoProcAmp_Brightness", 30), std::string::npos);
}

TEST_F(IpcReadbackTest, ListCamerasShowsIdentitiesFormatsAndTheChoice)
{
    EXPECT_EQ(Statuses(R"({"command": "LIST_CAMERAS"})"), (QStringList{"OK: Cameras listed", kUpdated}));
    EXPECT_EQ(
        Member(R"({"command": "LIST_CAMERAS"})", "Cameras"),
        R"([{"index":0,"name":"Brio","identity":"serial/B-17","formats":["Res: 64x48 | Format: MJPG ","Res: 32x24 | Format: YUY2 "],"selected":true},)"
        R"({"index":1,"name":"Plain","identity":"","formats":["Res: 32x24 | Format: YUY2 "],"selected":false}])");
    EXPECT_EQ(FormatEntries(), (QStringList{"Res: 64x48 | Format: MJPG ", "Res: 32x24 | Format: YUY2 "}))
        << "the same texts as the format list";
}

TEST_F(IpcReadbackTest, WithoutACameraThereIsNothingToRead)
{
    form.reset();
    WriteCameras(R"({"cameras": []})");
    CreateWindow();
    for (const char* request : {R"({"command": "LIST_CONTROLS"})", R"({"command": "GET_CONTROLS", "names": ["B"]})"})
        EXPECT_EQ(Statuses(request), (QStringList{"Error: no camera bound", kUpdated})) << request;
    EXPECT_EQ(Member(R"({"command": "LIST_CAMERAS"})", "Cameras"), "[]");
    // Without a camera there is no format, so the rate reads back as null.
    EXPECT_EQ(Member(R"({"FrameRate": 30})", "Applied"), R"({"FrameRate":null})") << "no format, no rate";
}

TEST_F(IpcReadbackTest, TheFrameRateIsChosenKeptAndAppliedOnStart)
{
    auto& formats = *Widget<TFormatListBox>(*form, "lbDetail");
    formats.SetItemIndex(0);
    // The rates [15, 200, 5] are listed highest first, and the highest is selected.
    EXPECT_EQ(RateTexts(), (QStringList{"200 fps", "15 fps", "5 fps"})) << "highest first";
    EXPECT_EQ(Rates().currentText(), QStringLiteral("200 fps"));
    formats.SetItemIndex(1);
    // A format without rates of its own shows only the camera's 200, with nothing to choose.
    EXPECT_EQ(RateTexts(), QStringList{"200 fps"}) << "the camera's own rate";
    EXPECT_FALSE(Rates().isEnabled()) << "nothing to choose";

    ASSERT_EQ(Statuses(R"({"Resolution": "64x48"})"), QStringList{kUpdated});
    // 14 is not offered, so the nearest offered rate, 15, is taken.
    EXPECT_EQ(Member(R"({"FrameRate": 14})", "Applied"), R"({"FrameRate":15})") << "the nearest offered";
    EXPECT_EQ(Rates().currentText(), QStringLiteral("15 fps"));
    // 1e9 is above every offered rate, so the highest, 200, is taken.
    EXPECT_EQ(Member(R"({"FrameRate": 1e9, "Brightness": 1})", "Applied"),
              R"({"FrameRate":200,"VideoProcAmp_Brightness":1})");
    EXPECT_EQ(Statuses(R"({"FrameRate": "fast"})"), QStringList{"Exception: FrameRate must be a positive number"});
    EXPECT_EQ(Statuses(R"({"FrameRate": 0})"), QStringList{"Exception: FrameRate must be a positive number"});

    // The operator's choice is kept and restarts the capture.
    Rates().setCurrentIndex(2); // as a pick in the box does, before it reports the activation
    emit Rates().activated(2);
    EXPECT_TRUE(LoggedMessages().contains(QStringLiteral("Frame rate: 5 fps")));
    EXPECT_TRUE(Widget<QPushButton>(*form, "btnStop")->isEnabled()) << "capturing again";
    ASSERT_TRUE(Part<CaptureController>(*form).Capture());
    EXPECT_EQ(Part<CaptureController>(*form).Capture()->FrameRate(), 5.0) << "the new stream runs at the rate picked";
    ASSERT_EQ(Member(R"({"Brightness": 0})", "Applied"), R"({"VideoProcAmp_Brightness":0})");
    QFile settings(dir.filePath(QStringLiteral("config/lensorva/Settings.ini")));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    // The choice is stored under the camera's identity and the format text, with 5 as its value.
    EXPECT_TRUE(settings.readAll().contains("[FrameRates]\nserial/B-17 | Res: 64x48 | Format: MJPG=5"));

    // Kept for this camera and format only.
    form.reset();
    CreateWindow();
    auto& again = *Widget<TFormatListBox>(*form, "lbDetail");
    // Switching to the second format and back makes the window load the stored rate again.
    again.SetItemIndex(1);
    again.SetItemIndex(0);
    EXPECT_EQ(Rates().currentText(), QStringLiteral("5 fps"));
}

// A code of five characters is cut to four in the parsed item ("RGB2"): its rates must still be found.
TEST_F(IpcReadbackTest, AFiveCharacterFormatKeepsItsRates)
{
    form.reset();
    WriteCameras(R"({"cameras": [{"name": "Raw", "formats": [
        {"width": 32, "height": 24, "fourcc": "YUY2", "fps": [60, 20]},
        {"width": 32, "height": 24, "fourcc": "RGB24", "fps": [30, 15, 5]}]}]})");
    CreateWindow();
    // The format code in the request selects the second format.
    ASSERT_EQ(Statuses(R"({"Resolution": "Format: RGB24"})"), QStringList{kUpdated});
    ASSERT_EQ(Widget<TFormatListBox>(*form, "lbDetail")->ItemIndex(), 1);
    // The RGB24 format's own rates are listed, not those of the YUY2 format beside it.
    EXPECT_EQ(RateTexts(), (QStringList{"30 fps", "15 fps", "5 fps"}));
    EXPECT_TRUE(Rates().isEnabled());
    EXPECT_EQ(Member(R"({"FrameRate": 15})", "Applied"), R"({"FrameRate":15})");
    EXPECT_EQ(Rates().currentText(), QStringLiteral("15 fps"));
}

} // namespace
} // namespace lensorva::test
