// SPDX-License-Identifier: GPL-3.0-or-later
// The window on a uvcvideo-like kernel: what it writes to the camera and when, checked
// against the kernel's record of every VIDIOC_S_CTRL; and a camera that goes away while
// capturing.
#include "camera/camera_combo_box.h"
#include "camera/camera_settings_dialog.h"
#include "camera/capture_controller.h"
#include "camera/control_values.h"
#include "camera/format_list_box.h"
#include "camera/kept_values_controller.h"
#include "platform/json_reader.h"
#include "platform/v4l2/v4l2_backend.h"
#include "processing/frame_loop.h"
#include "processing/frame_worker.h"
#include "support/fake_v4l2.h"
#include "support/ipc_window.h"
#include "support/test_support.h"
#include "support/window_parts.h"
#include "support/window_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <linux/videodev2.h>

namespace lensorva::test {
namespace {

constexpr const char* kNode = "/dev/video0";
using Write = FakeV4l2::ControlWrite;

FakeV4l2::FrameSize Size(uint32_t width, uint32_t height)
{
    FakeV4l2::FrameSize size;
    size.width = width;
    size.height = height;
    return size;
}

// As a webcam comes from the factory (or after a replug): brightness, exposure in
// aperture priority with its time inactive, and two formats, one that cannot be shown.
FakeV4l2::Node Webcam()
{
    FakeV4l2::Node node =
        FakeV4l2::CaptureNode("Webcam", {{V4L2_PIX_FMT_GREY, {Size(4, 2)}}, {V4L2_PIX_FMT_H264, {Size(1280, 720)}}});
    auto& c = node.controls;
    c.push_back(FakeV4l2::IntegerControl(V4L2_CID_BRIGHTNESS, "Brightness", -64, 64, 1, 0));
    c.push_back(FakeV4l2::MenuControl(V4L2_CID_EXPOSURE_AUTO, "Auto Exposure", 0, 3, 3,
                                      {{1, "Manual Mode"}, {3, "Aperture Priority Mode"}}));
    FakeV4l2::Control time =
        FakeV4l2::IntegerControl(V4L2_CID_EXPOSURE_ABSOLUTE, "Exposure Time, Absolute", 3, 2047, 1, 250);
    time.flags = V4L2_CTRL_FLAG_INACTIVE;
    c.push_back(time);
    return node;
}

class DeviceStateTest : public IpcWindowTest {
protected:
    // A new process's worth of window on a camera just plugged in.
    TForm1& Start()
    {
        if (form)
            form->close();
        form.reset();
        kernel = std::make_shared<FakeV4l2>();
        kernel->Add(kNode, Webcam());
        TForm1Options options = DefaultOptions();
        options.ShowMessage = [this](const QString& text) { messages << text; };
        options.RunCameraSettingsDialog = [this](TCameraSettingsDialog& dialog) {
            if (runDialog)
                runDialog(dialog);
        };
        return CreateWindowOn(std::make_shared<v4l2::Backend>(kernel), options);
    }

    void KeepControlValues(const std::string& keptControls = {})
    {
        QDir().mkpath(dir.filePath("config/lensorva/cameras"));
        WriteFile(dir, "config/lensorva/Settings.ini", "[Controls]\nKeepControlValues=1\n");
        if (!keptControls.empty())
            WriteFile(dir, KeptFile(), "[Camera]\nName=Webcam\n[Controls]\n" + keptControls);
    }
    QString KeptFile() const
    {
        // This kernel's nodes have no sysfs identity.
        return QStringLiteral("config/lensorva/cameras/") + ControlValuesFileName("Webcam", QString());
    }

    // The exposure writes the camera received, in order.
    std::vector<Write> ExposureWrites()
    {
        std::vector<Write> writes;
        for (const Write& write : kernel->nodes[kNode].writes)
            if (write.id == V4L2_CID_EXPOSURE_AUTO || write.id == V4L2_CID_EXPOSURE_ABSOLUTE)
                writes.push_back(write);
        return writes;
    }
    // The kernel's record holds only whole repeats of `bind` (one per bind of the camera).
    void ExpectEachBindWrote(const std::vector<Write>& bind)
    {
        const std::vector<Write> writes = ExposureWrites();
        if (bind.empty()) {
            EXPECT_TRUE(writes.empty()) << "the camera holds what is kept: nothing is written";
            return;
        }
        ASSERT_FALSE(writes.empty());
        ASSERT_EQ(writes.size() % bind.size(), 0u) << writes.size();
        for (size_t i = 0; i < writes.size(); ++i)
            EXPECT_EQ(writes[i], bind[i % bind.size()]) << i;
    }

    QSlider* Exposure() const { return CameraControlSlider(*form, CameraControl_Exposure); }
    QCheckBox* ExposureAuto() const { return CameraControlBox(*form, CameraControl_Exposure); }

    // Starts capture in the format whose entry names `code`.
    void StartCapture(const QString& code)
    {
        const QStringList entries = FormatEntries();
        for (int i = 0; i < entries.size(); ++i)
            if (entries[i].contains(code))
                Widget<TFormatListBox>(*form, "lbDetail")->SetItemIndex(i);
        form->Action_StartExecute(Widget<QPushButton>(*form, "btnStart"));
        ASSERT_TRUE(Part<CaptureController>(*form).Capture());
    }
    // One frame-loop tick once the frame work has something (a frame or the end).
    void FrameTick()
    {
        ASSERT_TRUE(Part<FrameLoop>(*form).Worker());
        ASSERT_TRUE(Part<FrameLoop>(*form).Worker()->WaitForFinished(std::chrono::seconds(5)));
        form->Timer1Timer();
    }
    void ExpectStoppedWithLine(const QString& line)
    {
        EXPECT_EQ(LoggedMessages().filter(QStringLiteral("Camera: ")), QStringList{line});
        EXPECT_FALSE(Part<CaptureController>(*form).Capture());
        EXPECT_FALSE(Widget<QTimer>(*form, "Timer1")->isActive());
        EXPECT_TRUE(Widget<QPushButton>(*form, "btnStart")->isEnabled());
        EXPECT_FALSE(Widget<QPushButton>(*form, "btnStop")->isEnabled());
        EXPECT_EQ(kernel->LiveMappings(), 0) << "buffers unmapped at once";
        EXPECT_EQ(kernel->nodes[kNode].owner, -1) << "the stream's descriptor closed at once";
        EXPECT_TRUE(messages.isEmpty());
    }

    std::shared_ptr<FakeV4l2> kernel;
    std::function<void(TCameraSettingsDialog&)> runDialog;
    QStringList messages;
};

TEST_F(DeviceStateTest, BindingWritesNothingAndEachMemberWritesWhatItMust)
{
    Start();
    ASSERT_EQ(CameraEntries(), QStringList{"Webcam"});
    EXPECT_TRUE(kernel->nodes[kNode].writes.empty()) << "binding reads the camera, never writes it";
    EXPECT_TRUE(ExposureAuto()->isChecked()) << "aperture priority, as the camera holds it";
    EXPECT_EQ(Exposure()->value(), -5) << "250 units, 2^-5 s the nearest";

    // The exposure row in the device's own terms, inactive while its auto mode is on.
    const std::optional<TJsonValue> listed = ParseJson(Run(R"({"command": "LIST_CONTROLS"})").ToJsonText());
    ASSERT_TRUE(listed && listed->Find("Controls"));
    const std::string controls = WriteJson(*listed->Find("Controls"));
    EXPECT_NE(controls.find(R"("name":"CameraControl_Exposure","type":"integer","min":-11,"max":-3,"step":1,)"
                            R"("default":-5,"value":-5,"auto":true,"inactive":true,)"
                            R"("device":{"name":"Exposure Time, Absolute","value":250}})"),
              std::string::npos)
        << controls;

    const struct {
        const char* request;
        std::vector<Write> writes;
    } cases[] = {
        {R"({"Brightness": 99})", {{V4L2_CID_BRIGHTNESS, 64}}},
        // Out of auto mode, then the value: the mode is a control of its own on V4L2.
        {R"({"Exposure": -6})", {{V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_MANUAL}, {V4L2_CID_EXPOSURE_ABSOLUTE, 156}}},
        {R"({"Exposure": -7})", {{V4L2_CID_EXPOSURE_ABSOLUTE, 78}}},
        {R"({"auto_Exposure": "true"})", {{V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_APERTURE_PRIORITY}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        kernel->nodes[kNode].writes.clear();
        EXPECT_EQ(Statuses(c.request), QStringList{"OK: Parameters updated"});
        EXPECT_EQ(kernel->nodes[kNode].writes, c.writes);
    }

    kernel->Unplug(kNode);
    EXPECT_EQ(Statuses(R"({"Brightness": 5})"), (QStringList{"Error: camera not connected", "OK: Parameters updated"}));
}

TEST_F(DeviceStateTest, KeptExposureIsRestoredWithoutARefusalTheProgramCaused)
{
    const Write manual{V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_MANUAL};
    struct Case {
        const char* kept;
        std::vector<Write> bind;
        int panelValue;
        bool panelAuto;
    };
    const Case cases[] = {
        // Kept in both forms by an earlier version: the device's own, exact form counts.
        {"CameraControl_Exposure=-8 auto\nAuto Exposure=1\nExposure Time, Absolute=300\n",
         {manual, {V4L2_CID_EXPOSURE_ABSOLUTE, 300}},
         -5,
         false},
        // The time kept while the mode is auto: the device sets it; the camera is in that
        // mode already, so nothing is written at all.
        {"Auto Exposure=3\nExposure Time, Absolute=300\n", {}, -5, true},
        {"CameraControl_Exposure=-6 manual\n", {manual, {V4L2_CID_EXPOSURE_ABSOLUTE, 156}}, -6, false},
        {"CameraControl_Exposure=-8 auto\n", {}, -5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        KeepControlValues(c.kept);
        Start();
        ExpectEachBindWrote(c.bind);
        const QStringList restored = LoggedMessages().filter(QStringLiteral("Control values: restored"));
        ASSERT_FALSE(restored.isEmpty());
        for (const QString& line : restored)
            EXPECT_FALSE(line.contains(QStringLiteral("refused"))) << line.toStdString();
        EXPECT_EQ(Exposure()->value(), c.panelValue) << "the panel shows the device";
        EXPECT_EQ(ExposureAuto()->isChecked(), c.panelAuto);
        form->close();
        const std::string file = ReadFile(dir.filePath(KeptFile()).toStdString());
        const bool deviceForm = file.find("Auto Exposure=") != std::string::npos;
        const bool catalogueForm = file.find("CameraControl_Exposure=") != std::string::npos;
        EXPECT_NE(deviceForm, catalogueForm) << "kept once:\n" << file;
    }
}

TEST_F(DeviceStateTest, ExposureSetInTheDialogIsKeptOnceAndComesBackAsSet)
{
    KeepControlValues();
    Start();
    // The panel's own form first: auto, as the operator left it.
    ExposureAuto()->setChecked(false);
    ExposureAuto()->setChecked(true);
    runDialog = [](TCameraSettingsDialog& dialog) {
        QComboBox* mode = dialog.RowOf(V4L2_CID_EXPOSURE_AUTO)->comboBox;
        mode->setCurrentIndex(mode->findData(QVariant::fromValue(1LL)));
        dialog.RowOf(V4L2_CID_EXPOSURE_ABSOLUTE)->spinBox->setValue(300);
    };
    kernel->nodes[kNode].writes.clear();
    form->Action_ShowNativePropertyDialogExecute(nullptr);
    EXPECT_EQ(ExposureWrites(),
              (std::vector<Write>{{V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_MANUAL}, {V4L2_CID_EXPOSURE_ABSOLUTE, 300}}))
        << "the dialog's writes, nothing from closing it";
    EXPECT_EQ(kernel->nodes[kNode].writes.size(), 2u);
    EXPECT_FALSE(ExposureAuto()->isChecked()) << "the camera is in manual now";
    EXPECT_EQ(Exposure()->value(), -5) << "300 units are 2^-5 s, nearest";
    Part<KeptValuesController>(*form).FlushControlValues();
    std::string file = ReadFile(dir.filePath(KeptFile()).toStdString());
    EXPECT_EQ(file.find("CameraControl_Exposure"), std::string::npos) << file;
    EXPECT_NE(file.find("Auto Exposure=1\n"), std::string::npos) << file;
    EXPECT_NE(file.find("Exposure Time, Absolute=300\n"), std::string::npos) << file;

    // Next run, on a camera back in aperture priority: the mode, then the time it accepts.
    Start();
    ExpectEachBindWrote({{V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_MANUAL}, {V4L2_CID_EXPOSURE_ABSOLUTE, 300}});
    EXPECT_FALSE(ExposureAuto()->isChecked());
    EXPECT_TRUE(LoggedMessages().filter(QStringLiteral("refused")).isEmpty());

    // The panel's form replaces the device's.
    ExposureAuto()->setChecked(true);
    Part<KeptValuesController>(*form).FlushControlValues();
    file = ReadFile(dir.filePath(KeptFile()).toStdString());
    EXPECT_NE(file.find("CameraControl_Exposure=-5 auto\n"), std::string::npos) << file;
    EXPECT_EQ(file.find("Exposure Time"), std::string::npos) << file;
    EXPECT_EQ(file.find("Auto Exposure"), std::string::npos) << file;
    Start();
    ExpectEachBindWrote({}); // back in aperture priority: auto already
}

TEST_F(DeviceStateTest, ACameraUnpluggedWhileCapturingStopsTheCaptureAndReleasesIt)
{
    Start();
    StartCapture(QStringLiteral("GREY"));
    ASSERT_TRUE(kernel->WaitUntilQueued(kNode, 4));
    ASSERT_TRUE(kernel->DeliverFrame(kNode, std::vector<uint8_t>(8, 50)));
    FrameTick();
    ASSERT_FALSE(Part<FrameLoop>(*form).Frame().empty());
    ASSERT_GT(kernel->LiveMappings(), 0);
    kernel->Unplug(kNode);
    FrameTick();
    ExpectStoppedWithLine(QStringLiteral("Camera: Webcam: disconnected (No such device)"));
}

TEST_F(DeviceStateTest, AStreamThatFailsStopsTheCaptureWithItsReason)
{
    Start();
    StartCapture(QStringLiteral("H264"));
    FrameTick();
    ExpectStoppedWithLine(
        QStringLiteral("Camera: Webcam: capture stopped (frames in H264 cannot be shown; choose another format)"));
}

} // namespace
} // namespace lensorva::test
