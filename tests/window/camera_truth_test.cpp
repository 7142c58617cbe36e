// SPDX-License-Identifier: GPL-3.0-or-later
// What reaches a camera: binding reads and writes nothing, each request member writes each
// control once, clamped and snapped, a camera plugged in ahead is never written, and a
// write meant for a camera that has gone says so. Checked on the simulated cameras' trace.
#include "camera/camera_combo_box.h"
#include "camera/camera_controller.h"
#include "platform/json_reader.h"
#include "support/ipc_window.h"
#include "support/test_support.h"
#include "support/window_parts.h"
#include "support/window_widgets.h"

#include <QCheckBox>
#include <QSignalBlocker>
#include <QSlider>

namespace lensorva::test {
namespace {

const QString kUpdated = QStringLiteral("OK: Parameters updated");

// Cam A holds values other than its defaults, as a camera set up by another program would.
std::string Cameras(const std::vector<std::string>& names)
{
    std::string cameras;
    for (const std::string& name : names) {
        if (!cameras.empty())
            cameras += ",";
        cameras += R"({"name": ")" + name + R"(", "formats": [{"width": 32, "height": 24, "fourcc": "YUY2"}],
         "video_proc_amp": {
           "Brightness": {"min": 0, "max": 255, "step": 1, "default": 128, "caps": 2, "value": 200},
           "Contrast": {"min": 0, "max": 255, "step": 1, "default": 128, "caps": 2},
           "WhiteBalance": {"min": 2800, "max": 6500, "step": 10, "default": 4600, "caps": 3,
                            "value": 3000, "auto": false}},
         "camera_control": {
           "Zoom": {"min": 100, "max": 500, "step": 1, "default": 100, "caps": 2, "value": 150},
           "Exposure": {"min": -11, "max": -2, "step": 1, "default": -6, "caps": 3, "value": -8, "auto": false},
           "Focus": {"min": 0, "max": 255, "step": 5, "default": 0, "caps": 3, "value": 120, "auto": false}}})";
    }
    return R"({"cameras": [)" + cameras + R"(], "trace": "TRACE"})";
}

class CameraTruthTest : public IpcWindowTest {
protected:
    void SetUp() override
    {
        WriteTracedCameras(Cameras({"Cam A", "Cam B"}));
        CreateWindow();
    }

    // The compact JSON text of the answer's member `name`; empty when it has none.
    std::string Member(const TJsonResponse& response, const char* name)
    {
        const std::optional<TJsonValue> answer = ParseJson(response.ToJsonText());
        const TJsonValue* member = answer ? answer->Find(name) : nullptr;
        return member ? WriteJson(*member) : std::string();
    }
};

TEST_F(CameraTruthTest, BindingShowsWhatTheCameraHoldsAndWritesNothing)
{
    EXPECT_TRUE(TakeTrace().isEmpty()) << "fresh settings, values kept off: the start writes nothing";
    EXPECT_EQ(VideoProcAmpSlider(*form, VideoProcAmp_Brightness)->value(), 200);
    EXPECT_EQ(VideoProcAmpSlider(*form, VideoProcAmp_WhiteBalance)->value(), 3000);
    EXPECT_FALSE(VideoProcAmpBox(*form, VideoProcAmp_WhiteBalance)->isChecked());
    EXPECT_TRUE(VideoProcAmpBox(*form, VideoProcAmp_WhiteBalance)->isEnabled());
    EXPECT_EQ(CameraControlSlider(*form, CameraControl_Zoom)->value(), 150);
    EXPECT_EQ(CameraControlSlider(*form, CameraControl_Exposure)->value(), -8);
    EXPECT_FALSE(CameraControlBox(*form, CameraControl_Exposure)->isChecked());
    EXPECT_EQ(CameraControlSlider(*form, CameraControl_Focus)->value(), 120);
    EXPECT_FALSE(CameraControlBox(*form, CameraControl_Focus)->isChecked());
    EXPECT_EQ(VideoProcAmpSlider(*form, VideoProcAmp_Contrast)->value(), 128) << "no value given: the default";

    // Every other way of binding: the list again, another camera and back, the settings dialog.
    form->Action_EnumExecute(nullptr);
    auto* cameras = Widget<TCameraComboBox>(*form, "cbCamera");
    cameras->setCurrentIndex(1);
    form->cbCameraChange(cameras);
    cameras->setCurrentIndex(0);
    form->cbCameraChange(cameras);
    EXPECT_TRUE(TakeTrace().isEmpty());
    EXPECT_EQ(VideoProcAmpSlider(*form, VideoProcAmp_Brightness)->value(), 200);
}

TEST_F(CameraTruthTest, EachMemberWritesEachControlOnceClampedAndSnapped)
{
    TakeTrace();
    const struct {
        const char* request;
        QStringList writes;
        const char* applied;
    } cases[] = {
        // uvcvideo compares unsigned controls as u32: -5 must never reach the camera.
        {R"({"Contrast": -5})", {"Cam A\tVideoProcAmp\t1\t0\t2"}, R"({"VideoProcAmp_Contrast":0})"},
        {R"({"Focus": 137})", {"Cam A\tCameraControl\t6\t135\t2"}, R"({"CameraControl_Focus":135})"},
        {R"({"auto_WhiteBalance": true})",
         {"Cam A\tVideoProcAmp\t7\t3000\t1"},
         R"({"auto_VideoProcAmp_WhiteBalance":true})"},
        // Out of auto mode and to the value in one write.
        {R"({"WhiteBalance": 5003})", {"Cam A\tVideoProcAmp\t7\t5000\t2"}, R"({"VideoProcAmp_WhiteBalance":5000})"},
        // The same value again is written again: another program may have changed it.
        {R"({"WhiteBalance": 5000})", {"Cam A\tVideoProcAmp\t7\t5000\t2"}, R"({"VideoProcAmp_WhiteBalance":5000})"},
        {R"({"auto_Exposure": "true", "Zoom": 9999})",
         {"Cam A\tCameraControl\t3\t500\t2", "Cam A\tCameraControl\t4\t-8\t1"},
         R"({"CameraControl_Zoom":500,"auto_CameraControl_Exposure":true})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        const TJsonResponse response = Run(c.request);
        EXPECT_EQ(response.Values("Status"), QStringList{kUpdated});
        EXPECT_EQ(TakeTrace(), c.writes);
        EXPECT_EQ(Member(response, "Applied"), c.applied);
    }
    EXPECT_EQ(CameraControlSlider(*form, CameraControl_Focus)->value(), 135);
    EXPECT_TRUE(CameraControlBox(*form, CameraControl_Exposure)->isChecked());
    EXPECT_EQ(VideoProcAmpSlider(*form, VideoProcAmp_WhiteBalance)->value(), 5000);
}

TEST_F(CameraTruthTest, ACameraPluggedInAheadIsNeverWritten)
{
    TakeTrace();
    WriteTracedCameras(Cameras({"Cam C", "Cam A", "Cam B"}));
    form->RescanAfterArrival();
    auto* cameras = Widget<TCameraComboBox>(*form, "cbCamera");
    EXPECT_EQ(cameras->currentIndex(), 1);
    EXPECT_EQ(cameras->currentText(), "Cam A") << "the selection follows the camera, not its position";
    EXPECT_EQ(Statuses(R"({"Focus": 100, "auto_Focus": true})"), QStringList{kUpdated});
    EXPECT_EQ(TakeTrace(), (QStringList{"Cam A\tCameraControl\t6\t100\t2", "Cam A\tCameraControl\t6\t100\t1"}));
    const std::string listed = Member(Run(R"({"command": "LIST_CAMERAS"})"), "Cameras");
    EXPECT_NE(listed.find(
                  R"("index":1,"name":"Cam A","identity":"","formats":["Res: 32x24 | Format: YUY2 "],"selected":true)"),
              std::string::npos)
        << listed;
}

TEST_F(CameraTruthTest, ASelectionMadeWithItsSignalsBlockedIsFollowedToo)
{
    // As the session restore selects: the list's signals blocked.
    auto* cameras = Widget<TCameraComboBox>(*form, "cbCamera");
    {
        const QSignalBlocker blocker(cameras);
        cameras->setCurrentIndex(1);
    }
    WriteTracedCameras(Cameras({"Cam B"}));
    Part<CameraController>(*form).RefreshAfterRemoval();
    EXPECT_EQ(cameras->currentText(), "Cam B") << "another camera was unplugged: the selection stays";
    WriteTracedCameras(Cameras({"Cam C", "Cam B"}));
    form->RescanAfterArrival();
    EXPECT_EQ(cameras->currentText(), "Cam B");
}

TEST_F(CameraTruthTest, AWriteToACameraThatHasGoneSaysSo)
{
    TakeTrace();
    WriteTracedCameras(Cameras({"Cam B"}));
    // Before the list is refreshed, and after.
    for (const bool refreshed : {false, true}) {
        SCOPED_TRACE(refreshed);
        if (refreshed)
            Part<CameraController>(*form).RefreshAfterRemoval();
        const TJsonResponse response = Run(R"({"Brightness": 10, "auto_Focus": false})");
        EXPECT_EQ(response.Values("Status"), (QStringList{"Error: camera not connected", kUpdated}));
        EXPECT_EQ(Member(response, "Applied"), "") << "nothing read back from a camera that is not there";
        for (const QString& line : TakeTrace())
            EXPECT_FALSE(line.startsWith("Cam B")) << line.toStdString();
    }
    EXPECT_EQ(CameraEntries(), QStringList{"Cam B"});
    EXPECT_EQ(Widget<TCameraComboBox>(*form, "cbCamera")->currentIndex(), -1);
    EXPECT_TRUE(FormatEntries().isEmpty()) << "no formats of a camera that is gone";

    // Plugged in again: selected and bound again, the values it holds shown.
    WriteTracedCameras(Cameras({"Cam B", "Cam A"}));
    form->RescanAfterArrival();
    EXPECT_EQ(Widget<TCameraComboBox>(*form, "cbCamera")->currentText(), "Cam A");
    EXPECT_EQ(Statuses(R"({"Brightness": 10})"), QStringList{kUpdated});
    EXPECT_EQ(TakeTrace(), QStringList{"Cam A\tVideoProcAmp\t0\t10\t2"});
}

} // namespace
} // namespace lensorva::test
