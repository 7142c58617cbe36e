// SPDX-License-Identifier: GPL-3.0-or-later
// The read-back commands' answers for controls a simulated camera does not have: menus,
// buttons, a value the device did not give.
#include "ipc/readback_target.h"
#include "ipc/remote_control.h"
#include "ipc/remote_readback.h"
#include "ipc/remote_target.h"
#include "platform/json_build.h"
#include "platform/json_writer.h"
#include "support/recording_sinks.h"

#include <gtest/gtest.h>

namespace lensorva {
namespace {

// Every operation does nothing, so only the read-back commands can produce answers.
class NoTarget final : public IRemoteTarget {
public:
    QStringList FormatItems() const override { return {}; }
    void SelectFormat(int) override { }
    void StopCapture() override { }
    void StartCapture() override { }
    void WriteValue(RemoteControlGroup, int, int) override { }
    void WriteAutoMode(RemoteControlGroup, int, bool) override { }
    void ResetToDefaults() override { }
    bool SaveControlValues(const QString&, QString&) override { return false; }
    bool LoadControlValues(const QString&, QString&) override { return false; }
    const cv::Mat& ShownFrame() const override { return frame; }
    cv::Mat frame;
};

class DeviceControls final : public IReadbackTarget {
public:
    // Returns whatever the test put in controls, so each ListedControl reaches the command as
    // built.
    std::optional<std::vector<ListedControl>> Controls() override { return controls; }
    std::vector<ListedCamera> Cameras() override { return {}; }
    std::vector<ListedControl> controls;
};

TEST(RemoteReadback, MenusCarryTheirLabelsAndUnknownValuesAreNull)
{
    DeviceControls device;
    ListedControl menu;
    menu.name = QStringLiteral("Power Line Frequency");
    menu.kind = DeviceControlInfo::Kind::Menu;
    menu.maximum = 2;
    menu.defaultValue = 1;
    menu.value = 2;
    // The third label holds quotes, which must come out escaped as \" in the answer.
    menu.menu = {{0, QStringLiteral("Disabled")}, {1, QStringLiteral("50 Hz")}, {2, QStringLiteral("60 \"Hz\"")}};
    ListedControl button;
    button.name = QStringLiteral("Restore Defaults");
    button.kind = DeviceControlInfo::Kind::Button;
    // The button is inactive and has no value set, so the answer shows inactive true and value
    // null.
    button.inactive = true;
    ListedControl flag;
    flag.name = QStringLiteral("Privacy");
    flag.kind = DeviceControlInfo::Kind::Boolean;
    flag.maximum = 1;
    device.controls = {menu, button, flag};

    NoTarget target;
    test::RecordingLog log;
    RemoteControlOptions options;
    options.StartServer = false;
    // The server is off; the request goes straight to HandleIPCCommand.
    RemoteControl remote(target, log, options);
    AddReadbackCommands(remote, device);
    TJsonResponse response;
    TJsonValue request = JsonObject();
    AddMember(request, "command", JsonString(QStringLiteral("LIST_CONTROLS")));
    remote.HandleIPCCommand(request, response);
    // Unset fields print as 0, except step 1, and auto is null for all three. Menus alone carry a
    // "menu" list of value and label pairs, and the controls arrive as one JSON string.
    EXPECT_EQ(
        response.Values(QStringLiteral("Controls")),
        QStringList{QStringLiteral(
            R"([{"name":"Power Line Frequency","type":"menu","min":0,"max":2,"step":1,"default":1,"value":2,"auto":null,"inactive":false,)"
            R"("menu":[{"value":0,"label":"Disabled"},{"value":1,"label":"50 Hz"},{"value":2,"label":"60 \"Hz\""}]},)"
            R"({"name":"Restore Defaults","type":"button","min":0,"max":0,"step":1,"default":0,"value":null,"auto":null,"inactive":true},)"
            R"({"name":"Privacy","type":"boolean","min":0,"max":1,"step":1,"default":0,"value":null,"auto":null,"inactive":false}])")});
    // The command adds its own status before the closing one.
    EXPECT_EQ(response.Values(QStringLiteral("Status")),
              (QStringList{QStringLiteral("OK: Controls listed"), QStringLiteral("OK: Parameters updated")}));
}

} // namespace
} // namespace lensorva
