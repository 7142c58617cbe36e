// SPDX-License-Identifier: GPL-3.0-or-later
// The window hands each feature a log that also writes to the feature's logging category,
// so QT_LOGGING_RULES="lensorva.*=true" shows on standard error what the log shows.
#include "camera/camera_combo_box.h"
#include "camera/format_list_box.h"
#include "support/category_messages.h"
#include "support/ipc_window.h"
#include "support/window_widgets.h"

#include <QPushButton>

namespace lensorva::test {
namespace {

class FeatureLogsTest : public IpcWindowTest { };

TEST_F(FeatureLogsTest, EachFeaturesLinesReachItsCategory)
{
    WriteCameras(R"({"cameras": [
      {"name": "Logitech Brio", "formats": [{"width": 64, "height": 48, "fourcc": "RGB24"}],
       "video_proc_amp": {"Brightness": {"min": -64, "max": 64, "step": 1, "default": 0, "caps": 2}}},
      {"name": "Busy Cam", "busy": true, "formats": [{"width": 16, "height": 8, "fourcc": "YUY2"}]}]})");
    const CategoryMessages recorded;
    TForm1Options options = DefaultOptions();
    QStringList messages;
    options.ShowMessage = [&messages](const QString& text) { messages << text; };
    CreateWindow(options);
    EXPECT_EQ(recorded.Texts(QStringLiteral("lensorva.camera")), QStringList{"System: USB Monitoring registered."});

    // A request's lines, raw and stamped alike, as the log has them.
    int mark = MarkLog();
    Run(R"({"Brightness": 3, "command": "NOPE"})");
    const QStringList requestLines = LinesSince(mark);
    ASSERT_GE(requestLines.size(), 8);
    EXPECT_EQ(recorded.Texts(QStringLiteral("lensorva.ipc")),
              QStringList{"System: Pipe Server Initialized: CameraControl_IPC_Server"} + requestLines);

    TCameraComboBox* cameras = Widget<TCameraComboBox>(*form, "cbCamera");
    cameras->setCurrentIndex(1);
    emit cameras->activated(1);
    Widget<TFormatListBox>(*form, "lbDetail")->SetItemIndex(0);
    form->Action_StartExecute(Widget<QPushButton>(*form, "btnStart"));
    EXPECT_EQ(recorded.Texts(QStringLiteral("lensorva.capture")), QStringList{"Cannot start camera: Busy Cam (busy)"});

    // The backend's own messages reach the category of the feature that logs them.
    WriteCameras("{not json");
    form->Action_EnumExecute();
    const QStringList cameraLines = recorded.Texts(QStringLiteral("lensorva.camera"));
    ASSERT_EQ(cameraLines.size(), 2);
    EXPECT_TRUE(cameraLines[1].startsWith(QStringLiteral("Simulated cameras: "))) << cameraLines[1].toStdString();
    EXPECT_EQ(LoggedMessages().last(), cameraLines[1]);
    EXPECT_TRUE(messages.isEmpty());
    for (const CategoryMessages::Message& message : recorded.All())
        EXPECT_EQ(message.type, QtDebugMsg) << message.text.toStdString();
}

} // namespace
} // namespace lensorva::test
