// SPDX-License-Identifier: GPL-3.0-or-later
// The remote control without the window: a target and a log that write one shared
// journal, so the order of log lines and target operations shows.
#include "ipc/command_error.h"
#include "ipc/remote_control.h"
#include "ipc/remote_target.h"
#include "platform/json_reader.h"
#include "platform/json_writer.h"
#include "support/event_pump.h"
#include "support/recording_sinks.h"
#include "support/socket_client.h"
#include "support/test_support.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace lensorva {
namespace {

// Every group other than VideoProcAmp reads as camera in journal lines.
QString GroupName(RemoteControlGroup group)
{
    return group == RemoteControlGroup::VideoProcAmp ? QStringLiteral("video") : QStringLiteral("camera");
}

QString OnOff(bool automatic)
{
    return automatic ? QStringLiteral("on") : QStringLiteral("off");
}

// Each target operation appends one line to journal, so tests can compare what a request did with
// plain strings.
class JournalTarget final : public IRemoteTarget {
public:
    QStringList journal;
    test::RecordingLog log{journal, QString()}; // raw lines as they stand
    QStringList formats;
    cv::Mat frame;
    QString profileError; // empty: profile commands succeed

    QStringList FormatItems() const override { return formats; }
    void SelectFormat(int index) override { journal << QStringLiteral("select %1").arg(index); }
    void StopCapture() override { journal << QStringLiteral("stop"); }
    void StartCapture() override { journal << QStringLiteral("start"); }
    void WriteValue(RemoteControlGroup group, int property, int value) override
    {
        journal << QStringLiteral("value %1 %2 %3").arg(GroupName(group)).arg(property).arg(value);
    }
    void WriteAutoMode(RemoteControlGroup group, int property, bool automatic) override
    {
        journal << QStringLiteral("auto %1 %2 %3").arg(GroupName(group)).arg(property).arg(OnOff(automatic));
    }
    void ResetToDefaults() override { journal << QStringLiteral("reset"); }
    // error is assigned even on success, then to the empty profileError.
    bool SaveControlValues(const QString& path, QString& error) override
    {
        journal << QStringLiteral("save profile ") + path;
        error = profileError;
        return profileError.isEmpty();
    }
    bool LoadControlValues(const QString& path, QString& error) override
    {
        journal << QStringLiteral("load profile ") + path;
        error = profileError;
        return profileError.isEmpty();
    }
    const cv::Mat& ShownFrame() const override { return frame; }
};

class RemoteControlTest : public testing::Test {
protected:
    // Each call replaces remote with a fresh control. The server folder is the temporary dir, so
    // any socket is made there and removed with it.
    RemoteControl& Remote(bool serve = false)
    {
        RemoteControlOptions options;
        options.StartServer = serve;
        options.Server.Folder = dir.path();
        remote = std::make_unique<RemoteControl>(target, target.log, std::move(options));
        return *remote;
    }

    // The statuses of a request; the journal starts with it.
    QStringList Statuses(const std::string& request)
    {
        target.journal.clear();
        TJsonResponse response;
        // An exception from the handler propagates out of Statuses, which is what the EXPECT_THROW
        // tests rely on.
        remote->HandleIPCCommand(*ParseJson(request), response);
        // Every Status pair is returned in the order added; the last one in these tests is always
        // the closing "OK: Parameters updated".
        return response.Values(QStringLiteral("Status"));
    }

    // The journal between two of its entries (both left out).
    QStringList Between(const QString& first, const QString& last) const
    {
        const qsizetype from = target.journal.indexOf(first);
        const qsizetype to = target.journal.indexOf(last);
        // Both entries must be present, with the first one earlier; otherwise the failure message
        // prints the whole journal. indexOf takes each entry's first occurrence.
        EXPECT_TRUE(from >= 0 && to > from) << target.journal.join(u'\n').toStdString();
        return target.journal.mid(from + 1, to - from - 1);
    }

    QTemporaryDir dir;
    JournalTarget target;
    std::unique_ptr<RemoteControl> remote;
};

// Keys match names by substring: Focus is camera property 6, and "ur" hits Saturation (video 3)
// and Exposure (camera 4). "0x10" is read as hex 16. A Resolution of "none" matches no format, so
// nothing restarts.
TEST_F(RemoteControlTest, EachValueIsLoggedThenWrittenVideoBeforeCameraInRequestOrder)
{
    Remote();
    // "ur" is in a video name (Saturation) and a camera name (Exposure).
    EXPECT_EQ(Statuses(R"({"Focus":7,"ur":"0x10","Resolution":"none"})"), QStringList{"OK: Parameters updated"});
    EXPECT_EQ(Between("process property", "process auto property"),
              (QStringList{"setting camera:  CameraControl_Focus = 7", "value camera 6 7",
                           "setting video: VideoProcAmp_Saturation = 0x10", "value video 3 16",
                           "setting camera: CameraControl_Exposure = 0x10", "value camera 4 16"}));
}

TEST_F(RemoteControlTest, AValueThatIsNoIntegerEndsTheRequestAfterItsLogLine)
{
    Remote();
    // "x" is no integer, so the request throws after logging Gain. Focus and RESET_DEFAULT never
    // run.
    EXPECT_THROW(Statuses(R"({"Gain":"x","Focus":7,"command":"RESET_DEFAULT"})"), TCommandError);
    ASSERT_FALSE(target.journal.isEmpty());
    EXPECT_EQ(target.journal.last(), "setting video:    VideoProcAmp_Gain = x");
    EXPECT_FALSE(target.journal.contains("reset"));
}

TEST_F(RemoteControlTest, AnAutoModeChecksTheBoxThenLogsThenWritesCameraBeforeVideo)
{
    Remote();
    // The auto key prefix matches in any case. The JSON true writes on, while the string "TRUE" is
    // logged as written but writes off.
    Statuses(R"({"AUTO_ur":true,"auto_Focus":"TRUE","auto":true})");
    EXPECT_EQ(
        Between("process auto property", "process remaining command"),
        (QStringList{"process auto feature", "setting camera auto: CameraControl_Exposure = true", "auto camera 4 on",
                     "setting video auto: VideoProcAmp_Saturation = true", "auto video 3 on", "process auto feature",
                     "setting camera auto:  CameraControl_Focus = TRUE", "auto camera 6 off"}));
}

TEST_F(RemoteControlTest, TheResolutionRestartsTheCaptureBeforeAnythingElse)
{
    Remote();
    target.formats = {"MJPG 1920x1080", "RGB24 640x480", "YUYV 640x480"};
    // "640x480" selects the first item containing it, index 1 (RGB24) rather than YUYV. The
    // capture is then stopped and started before any value is set.
    Statuses(R"({"Brightness":1,"Resolution":"640x480"})");
    ASSERT_GE(target.journal.size(), 4);
    EXPECT_EQ(target.journal.mid(0, 4), (QStringList{"select 1", "stop", "start", "list array"}));

    // Matching is case-sensitive: "640X480" is in no item, so no format is selected and capture is
    // not stopped.
    Statuses(R"({"Resolution":"640X480"})");
    EXPECT_FALSE(target.journal.contains("stop")) << "no item contains the text: the capture goes on";
}

TEST_F(RemoteControlTest, CommandsAnswerInRequestOrderWithTheProfilePathFromAnywhere)
{
    Remote();
    // Duplicate keys are kept: three commands run in order, and every profile command uses the
    // first profile_path, /p/one.ini.
    EXPECT_EQ(Statuses(R"({"command":"SAVE_PROFILE","command":"RESET_DEFAULT","command":"LOAD_PROFILE",)"
                       R"("profile_path":"/p/one.ini","profile_path":"/p/two.ini"})"),
              (QStringList{"OK: Control values saved", "OK: Camera values reset to hardware defaults",
                           "OK: Control values loaded", "OK: Parameters updated"}));
    EXPECT_EQ(target.journal.filter(QRegularExpression("^((save|load) profile|reset$)")),
              (QStringList{"save profile /p/one.ini", "reset", "load profile /p/one.ini"}));

    // Without profile_path the path is empty. A failing profile command and an unknown one each
    // add an Error status, and the request still ends with the closing status.
    target.profileError = QStringLiteral("no camera");
    EXPECT_EQ(
        Statuses(R"({"command":"LOAD_PROFILE","command":"copy","command":"SAVE_PROFILE"})"),
        (QStringList{"Error: no camera", "Error: unknown command copy", "Error: no camera", "OK: Parameters updated"}));
    EXPECT_EQ(target.journal.filter(QRegularExpression("^(save|load) profile")),
              (QStringList{"load profile ", "save profile "}));
}

TEST_F(RemoteControlTest, AddedCommandsRunInRequestOrderWithTheWholeRequest)
{
    RemoteControl& control = Remote();
    // An added command sees the whole request, so ECHO reads "names" (2 items) though it is a
    // separate member.
    control.AddCommand(QStringLiteral("ECHO"), [this](RemoteCommandContext& context) {
        const TJsonValue* names = context.request.Find("names");
        target.journal << QStringLiteral("echo %1").arg(names ? names->items.size() : 0);
        context.response.AddPair(QStringLiteral("Status"), QStringLiteral("OK: echoed"));
    });
    control.AddCommand(QStringLiteral("FAIL"),
                       [](RemoteCommandContext&) { throw TCommandError(QStringLiteral("no")); });
    EXPECT_EQ(Statuses(R"({"command":"RESET_DEFAULT","command":"ECHO","names":["a","b"],"command":"echo"})"),
              (QStringList{"OK: Camera values reset to hardware defaults", "OK: echoed", "Error: unknown command echo",
                           "OK: Parameters updated"}))
        << "names are matched as written";
    EXPECT_EQ(target.journal.filter(QRegularExpression("^(reset|echo)")), (QStringList{"reset", "echo 2"}));
    EXPECT_THROW(Statuses(R"({"command":"FAIL"})"), TCommandError);
}

TEST_F(RemoteControlTest, ACommandNobodyKnowsIsAnErrorAndTheRequestGoesOn)
{
    Remote();
    const struct {
        const char* request;
        QStringList statuses;
    } cases[] = {
        {R"({"command":"LIST"})", {"Error: unknown command LIST", "OK: Parameters updated"}},
        {R"({"command":"NOPE","command":"RESET_DEFAULT"})",
         {"Error: unknown command NOPE", "OK: Camera values reset to hardware defaults", "OK: Parameters updated"}},
        {R"({"COMMAND":"Copy"})", {"Error: unknown command Copy", "OK: Parameters updated"}},
        {R"({"command":""})", {"Error: unknown command ", "OK: Parameters updated"}},
        {R"({"command":5})", {"Error: unknown command 5", "OK: Parameters updated"}},
        {R"({"command":null})", {"Error: unknown command null", "OK: Parameters updated"}},
        // Without a command member nothing changes: only the closing status.
        {R"({})", {"OK: Parameters updated"}},
        {R"({"Brightness":5,"auto_Focus":"true"})", {"OK: Parameters updated"}},
        {R"({"commands":"COPY","my command":"x"})", {"OK: Parameters updated"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Statuses(c.request), c.statuses) << c.request;
}

TEST_F(RemoteControlTest, ARequestNamesAtMostSixteenCommands)
{
    Remote();
    // Keys alternate between "Command" with NOPE and "command" with RESET_DEFAULT; 16 of them give
    // 8 errors, 8 resets and the closing status, 17 in all.
    const auto commands = [](int count) {
        std::string request = R"({"Brightness":1)";
        for (int i = 0; i < count; ++i)
            request += i % 2 ? R"(,"command":"RESET_DEFAULT")" : R"(,"Command":"NOPE")";
        return request + "}";
    };
    EXPECT_EQ(Statuses(commands(16)).size(), 17);
    EXPECT_EQ(target.journal.count("reset"), 8);
    // Over 16 commands the whole request is refused with the count in the message, and the journal
    // stays empty.
    for (const int count : {17, 300}) {
        try {
            Statuses(commands(count));
            ADD_FAILURE() << count << " commands were taken";
        } catch (const TCommandError& error) {
            EXPECT_EQ(QString::fromUtf8(error.what()),
                      QStringLiteral("too many commands: %1 (at most 16 per request)").arg(count));
        }
        EXPECT_TRUE(target.journal.isEmpty())
            << "refused before anything was done: " << target.journal.join(u'\n').toStdString();
    }
}

TEST_F(RemoteControlTest, WithoutAFrameSavingAndCopyingAnswerWithTheirErrors)
{
    Remote();
    // With no frame, saving and COPY each answer an Error status instead of throwing.
    EXPECT_EQ(
        Statuses(R"({"save_path":"no-folder.png","save file":"TRUE","command":"COPY"})"),
        (QStringList{"Error: Frame Capture failed", "Error: No frame captured to copy", "OK: Parameters updated"}));
    EXPECT_EQ(Between("process remaining command", "log: Command COPY Failed: FFrame is null."),
              (QStringList{"save file:TRUE", "Copy image to clipboard:"}));

    // With a frame, a save path without a folder throws, as does a delay that is not a number.
    target.frame = cv::Mat(4, 4, CV_8UC3, cv::Scalar(1, 2, 3));
    EXPECT_THROW(Statuses(R"({"save_path":"no-folder.png","save file":"true"})"), TCommandError)
        << "a path without a folder";
    EXPECT_THROW(Statuses(R"({"delay_seconds":"soon"})"), TCommandError);
}

TEST_F(RemoteControlTest, StoppingEndsAWaitAndLaterWaitsAtOnce)
{
    RemoteControl& control = Remote();
    // Should stopping not end it, the wait outlasts the test's time limit.
    QTimer::singleShot(50, &control, [&] { control.Stop(); });
    EXPECT_EQ(Statuses(R"({"delay_seconds":1e9,"command":"RESET_DEFAULT"})"),
              (QStringList{"OK: Camera values reset to hardware defaults", "OK: Parameters updated"}));
    EXPECT_EQ(Statuses(R"({"delay_seconds":1e9})"), QStringList{"OK: Parameters updated"});
}

TEST_F(RemoteControlTest, ServesTheSocketFromStartToStop)
{
    RemoteControl& control = Remote(true);
    control.Start();
    EXPECT_EQ(target.journal.value(0), "System: Pipe Server Initialized: CameraControl_IPC_Server");
    const std::string path = dir.filePath(QStringLiteral("CameraControl_IPC_Server")).toStdString();
    ASSERT_TRUE(test::WaitForSocket(path, 5000));

    // The exchange runs while the event loop is pumped so that the control can accept and answer
    // on this thread. The reply must begin with both statuses and then TickCount.
    const auto response = test::WhilePumping([&] { return test::Exchange(path, R"({"command":"RESET_DEFAULT"})"); });
    ASSERT_TRUE(response);
    EXPECT_EQ(
        response->rfind(
            R"({"Status":"OK: Camera values reset to hardware defaults","Status":"OK: Parameters updated","TickCount":)",
            0),
        0u)
        << *response;
    EXPECT_TRUE(target.journal.contains("reset"));

    // Stop removes the socket file, so lstat on the path fails afterwards.
    control.Stop();
    struct stat info { };
    EXPECT_NE(::lstat(path.c_str(), &info), 0) << "the socket file is gone with the server";
}

// The server finds the path taken (its own tests cover each kind, the log line and the
// path left alone); the operator is told once why scripts get no answer.
TEST_F(RemoteControlTest, ASocketPathTakenByAFileTellsTheOperatorOnce)
{
    const std::string path = test::WriteFile(dir, "CameraControl_IPC_Server", "not a socket");
    RemoteControlOptions options;
    options.Server.Folder = dir.path();
    // With 10 ms retries, 200 ms of pumping gives about twenty further attempts, and the message
    // must still have been shown only once.
    options.Server.RetryDelayMs = 10;
    remote = std::make_unique<RemoteControl>(target, target.log, std::move(options));
    remote->Start();
    ASSERT_TRUE(test::PumpUntil([&] { return !target.log.shown.isEmpty(); }));
    test::PumpUntil([] { return false; }, std::chrono::milliseconds(200)); // twenty retry periods
    EXPECT_EQ(target.log.shown,
              QStringList{QStringLiteral("The remote control is off: ") + QString::fromStdString(path) +
                          QStringLiteral(" is a regular file, not a socket.\nRemove it and start Lensorva again.")});
}

TEST_F(RemoteControlTest, WithoutTheServerStartOnlyLogs)
{
    RemoteControl& control = Remote(false);
    control.Start();
    // Start still logs the server line, but with the server off no socket file appears in the
    // folder.
    EXPECT_EQ(target.journal, QStringList{"System: Pipe Server Initialized: CameraControl_IPC_Server"});
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

} // namespace
} // namespace lensorva
