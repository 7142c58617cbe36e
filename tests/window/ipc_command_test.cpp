// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera/format_list_box.h"
#include "platform/local_socket.h"
#include "platform/tick_count.h"
#include "processing/frame_loop.h"
#include "support/event_pump.h"
#include "support/failing_writes.h"
#include "support/image_codec.h"
#include "support/ipc_window.h"
#include "support/same_image.h"
#include "support/socket_client.h"
#include "support/test_support.h"
#include "support/window_parts.h"
#include "support/window_widgets.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QTimer>

#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lensorva::test {
namespace {

// The status that ends every request that runs to its end; the tests here compare the last status
// against it.
const QString kUpdated = QStringLiteral("OK: Parameters updated");

class IpcCommandTest : public IpcWindowTest {
protected:
    // Cameras are written before the window is created, so the window starts with this camera
    // list.
    void SetUp() override
    {
        WriteCameras(kTwoCameras);
        CreateWindow();
    }

    // Replaces the window by one that serves its socket; the socket's path, or empty when
    // it never appeared.
    std::string ServedWindowSocket()
    {
        // The current window is destroyed before its replacement is built, so only one window is
        // alive at a time.
        form.reset();
        TForm1Options options = DefaultOptions();
        options.StartPipeServer = true;
        // The socket is created in the test's temporary folder, under the fixed name that is
        // checked below.
        options.PipeFolder = dir.path();
        CreateWindow(options);
        const std::string path = dir.filePath(QStringLiteral("CameraControl_IPC_Server")).toStdString();
        // WaitForSocket is given 5000 as its limit; on failure the empty path makes each caller's
        // ASSERT_FALSE(path.empty()) stop the test.
        return WaitForSocket(path, 5000) ? path : std::string{};
    }
};

// An empty object sets nothing, but the three passes still log their headers in this order and the
// request still ends with kUpdated.
TEST_F(IpcCommandTest, EmptyObjectLogsThePassHeadersOnly)
{
    // MarkLog and LinesSince together isolate the log lines this request writes.
    const int mark = MarkLog();
    EXPECT_EQ(Statuses("{}"), QStringList{kUpdated});
    EXPECT_EQ(LinesSince(mark),
              (QStringList{"process property", "process auto property", "process remaining command"}));
}

TEST_F(IpcCommandTest, ListsEveryMemberWithPaddedIndexAndKey)
{
    const int mark = MarkLog();
    // Duplicate keys are kept, so Brightness is listed at indexes 0 and 4. Members of every JSON
    // type are listed, and none of the values that are not integers belongs to a control, so none
    // of them stops the request.
    EXPECT_EQ(Statuses(R"({"Brightness":120,"a key longer than twenty":"x y","#2":null,"#3":{"p":1},"Brightness":-5,)"
                       R"("#5":true,"#6":1.50,"#7":"","#8":[1],"#9":false,"#10":"é"})"),
              QStringList{kUpdated});
    // Each member gets a "list array" line and then its own line. The index is padded to two
    // places ("# 0", "#10"). The key is right-aligned to 20 characters, and the 24-character key
    // is not cut. Objects, arrays and empty strings show an empty value, and 1.50 keeps its text.
    const QStringList lines = LinesSince(mark);
    const QStringList expected = {
        "list array", "# 0:           Brightness = 120",  "list array",       "# 1: a key longer than twenty = x y",
        "list array", "# 2:                   #2 = null", "list array",       "# 3:                   #3 = ",
        "list array", "# 4:           Brightness = -5",   "list array",       "# 5:                   #5 = true",
        "list array", "# 6:                   #6 = 1.50", "list array",       "# 7:                   #7 = ",
        "list array", "# 8:                   #8 = ",     "list array",       "# 9:                   #9 = false",
        "list array", "#10:                  #10 = é",    "process property",
    };
    // Only the listing prefix is compared; the lines of the passes after "process property" are
    // not part of this check.
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(lines.mid(0, expected.size()), expected);
}

// Each value goes to Brightness, ahead of a save and a COPY. The exception is then the only
// status, so neither of those later members runs.
TEST_F(IpcCommandTest, ValuesThatAreNoIntegerEndTheRequest)
{
    // Each pair holds the JSON value and the text the message quotes. Strings lose their quotes
    // and an object quotes as empty. " 12 " keeps its spaces, so it is not trimmed, and 2147483648
    // is one past the largest 32-bit int.
    const std::pair<const char*, const char*> cases[] = {
        {R"("abc")", "abc"}, {"1.5", "1.5"}, {"true", "true"},      {"null", "null"},
        {R"("")", ""},       {"{}", ""},     {R"(" 12 ")", " 12 "}, {"2147483648", "2147483648"},
    };
    for (const auto& [json, text] : cases) {
        const int mark = MarkLog();
        EXPECT_EQ(
            Statuses(std::string(R"({"Brightness":)") + json + R"(,"save_path":"/x/a.png","command":"COPY"})"),
            QStringList{QStringLiteral("Exception: '%1' is not a valid integer value").arg(QString::fromUtf8(text))})
            << json;
        const QStringList lines = LinesSince(mark);
        // The failing control's "setting" line is logged before its value is converted, so it is
        // the last line.
        EXPECT_EQ(lines.last(), QStringLiteral("setting video: VideoProcAmp_Brightness = ") + QString::fromUtf8(text))
            << "the line of the failing control is written, nothing after it";
        // The auto pass never starts once the property pass has thrown.
        EXPECT_FALSE(lines.contains("process auto property"));
    }
}

TEST_F(IpcCommandTest, KeysMatchCatalogueNamesCaseSensitively)
{
    const int mark = MarkLog();
    // A lower-case "brightness", an empty key, a bare "auto_" and an unknown key each set nothing,
    // yet the request still succeeds.
    EXPECT_EQ(Statuses(R"({"brightness":5,"":5,"auto_":"true","nothing":1})"), QStringList{kUpdated});
    for (const QString& line : LinesSince(mark))
        EXPECT_FALSE(line.startsWith(QStringLiteral("setting"))) << line.toStdString();
    // "auto_" is still handled as an auto key and logs one feature header even though it names no
    // control.
    EXPECT_EQ(LinesSince(mark).count(QStringLiteral("process auto feature")), 1)
        << "\"auto_\" is an auto key matching nothing";
}

TEST_F(IpcCommandTest, SaveFileReportsAMissingFrame)
{
    const QString path = dir.filePath(QStringLiteral("shots/a.png"));
    // The JSON boolean true and the strings "True" and "TRUE" all ask for a save.
    for (const char* value : {"true", R"("True")", R"("TRUE")"}) {
        const int mark = MarkLog();
        // With no frame, the save reports an error status, but the request still goes on to
        // kUpdated.
        EXPECT_EQ(Statuses(QStringLiteral(R"({"save_path":"%1","save file":%2})").arg(path, value).toStdString()),
                  (QStringList{"Error: Frame Capture failed", kUpdated}));
        // The value is logged without its JSON quotes, e.g. "save file:True".
        EXPECT_EQ(LinesSince(mark).last(), QStringLiteral("save file:") + QString::fromUtf8(value).remove(u'"'));
    }
    EXPECT_FALSE(QFile::exists(path));
    const int mark = MarkLog();
    // Neither "yes" nor false asks for a save, so no "save file:" line ends the log.
    EXPECT_EQ(Statuses(R"({"save file":"yes","save file":false})"), QStringList{kUpdated});
    EXPECT_FALSE(LinesSince(mark).last().startsWith(QStringLiteral("save file:")));
}

TEST_F(IpcCommandTest, SavesTheCurrentFrameToTheRememberedPath)
{
    // A known frame is put in place so that the saved files can be compared against it.
    Part<FrameLoop>(*form).ReplaceFrameForTest(Pattern(320, 240, 7));
    const QString first = dir.filePath(QStringLiteral("new/folder/a.png"));
    const QString second = dir.filePath(QStringLiteral("b.bmp"));
    // Key names are matched without regard to case here. The first save creates "new/folder", the
    // empty save_path leaves the second save on the first path, and the third save writes the BMP.
    EXPECT_EQ(Statuses(QStringLiteral(R"({"SAVE_PATH":"%1","save file":true,"save_path":"","Save File":"true",)"
                                      R"("save_path":"%2","save file":true})")
                           .arg(first, second)
                           .toStdString()),
              (QStringList{"OK: Batch process completed", "OK: Batch process completed", "OK: Batch process completed",
                           kUpdated}))
        << "an empty save_path keeps the remembered one";
    EXPECT_TRUE(SameImage(test::ReadImage(first), Part<FrameLoop>(*form).Frame()));
    EXPECT_TRUE(SameImage(test::ReadImage(second), Part<FrameLoop>(*form).Frame()));
}

TEST_F(IpcCommandTest, SaveWithoutAFolderPartEndsTheRequest)
{
    Part<FrameLoop>(*form).ReplaceFrameForTest(Pattern(64, 48));
    // A save with no save_path set throws, and the thrown exception stops the request before the
    // later save_path is read.
    EXPECT_EQ(Statuses(R"({"save file":"True","save_path":"/tmp/never.png","save file":true})"),
              QStringList{"Exception: Unable to create directory"})
        << "save_path must come before the save that uses it";
    // A relative path gives the same exception as having no path at all.
    EXPECT_EQ(Statuses(R"({"save_path":"relative.png","save file":true})"),
              QStringList{"Exception: Unable to create directory"});
}

TEST_F(IpcCommandTest, AFailedSaveIsReportedAsAnError)
{
    Part<FrameLoop>(*form).ReplaceFrameForTest(Pattern(64, 48));
    WriteFile(dir, QStringLiteral("plain-file"), "not a folder");
    // Three paths that each fail at a different point, all reported the same way.
    const QString cases[] = {
        dir.filePath(QStringLiteral("plain-file/a.png")), // the folder cannot be made
        dir.filePath(QStringLiteral("a.xyz")),            // no encoder for the extension
        dir.filePath(QStringLiteral("noextension")),
    };
    for (const QString& path : cases) {
        const int mark = MarkLog();
        // A failed save is only an error status: the request continues and ends with kUpdated.
        EXPECT_EQ(Statuses(QStringLiteral(R"({"save_path":"%1","save file":true})").arg(path).toStdString()),
                  (QStringList{"Error: Image save failed", kUpdated}))
            << path.toStdString();
        EXPECT_EQ(LinesSince(mark).last(), QStringLiteral("save file:true"));
    }
}

TEST_F(IpcCommandTest, GifSavesGoThroughTheSnapshotGifWriter)
{
    Part<FrameLoop>(*form).ReplaceFrameForTest(Pattern(64, 48, 9));
    const QString path = dir.filePath(QStringLiteral("shot.GIF"));
    // The upper-case extension ".GIF" still picks the GIF writer.
    EXPECT_EQ(Statuses(QStringLiteral(R"({"save_path":"%1","save file":true})").arg(path).toStdString()),
              (QStringList{"OK: Batch process completed", kUpdated}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // A GIF begins with the six-byte signature "GIF8…", followed by the logical screen width and
    // height as 16-bit little-endian numbers. For example, 64 is stored as bytes 0x40, 0x00.
    EXPECT_TRUE(bytes.startsWith("GIF8"));
    ASSERT_GT(bytes.size(), 10);
    EXPECT_EQ(uchar(bytes[6]) | uchar(bytes[7]) << 8, 64) << "the frame's width";
    EXPECT_EQ(uchar(bytes[8]) | uchar(bytes[9]) << 8, 48) << "the frame's height";
}

TEST_F(IpcCommandTest, ACutSaveKeepsTheOldFileAndReportsTheError)
{
    Part<FrameLoop>(*form).ReplaceFrameForTest(Pattern(320, 240));
    const std::string path = WriteFile(dir, QStringLiteral("shot.bmp"), "the old picture");
    QStringList statuses;
    {
        const FailingWrites diskFull(4096);
        statuses = Statuses(
            QStringLiteral(R"({"save_path":"%1","save file":true})").arg(QString::fromStdString(path)).toStdString());
    }
    EXPECT_EQ(statuses, (QStringList{"Error: Image save failed", kUpdated}));
    // The earlier content survives the cut write, and no leftover file matching "shot.bmp*"
    // remains beside it.
    EXPECT_EQ(ReadFile(path), "the old picture");
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("shot.bmp*")}, QDir::Files), QStringList{"shot.bmp"})
        << "no temporary file left";
}

TEST_F(IpcCommandTest, ASavePathThatIsNoFileIsRefusedAtOnce)
{
    Part<FrameLoop>(*form).ReplaceFrameForTest(Pattern(32, 24));
    const QString fifo = dir.filePath(QStringLiteral("pipe.bmp"));
    // A FIFO and a directory are both given image extensions, so only their file type can lead to
    // the refusal.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // With a reader waiting, a save that wrongly opens the FIFO fails this test instead of hanging it.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const QString folder = dir.filePath(QStringLiteral("folder.png"));
    ASSERT_TRUE(QDir().mkdir(folder));
    // Both paths get the ordinary save error, and the request continues.
    for (const QString& path : {fifo, folder})
        EXPECT_EQ(Statuses(QStringLiteral(R"({"save_path":"%1","save file":true})").arg(path).toStdString()),
                  (QStringList{"Error: Image save failed", kUpdated}))
            << path.toStdString();
    char byte = 0;
    // With no writer ever attached, the non-blocking read returns 0, or -1 if no data is
    // available; either result means no byte was written.
    EXPECT_LE(::read(reader, &byte, 1), 0) << "nothing went into the FIFO";
    ::close(reader);
    // The directory is neither replaced nor removed by the refused save.
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(IpcCommandTest, CopyNeedsTheExactCommandAndAFrame)
{
    QGuiApplication::clipboard()->clear();
    // The key is matched without regard to case, but the command value is not, so "copy" is an
    // unknown command.
    EXPECT_EQ(Statuses(R"({"command":"copy"})"), (QStringList{"Error: unknown command copy", kUpdated}));
    EXPECT_EQ(Statuses(R"({"Command":"COPY"})"), (QStringList{"Error: No frame captured to copy", kUpdated}));
    EXPECT_EQ(LoggedMessages().last(), QStringLiteral("Command COPY Failed: FFrame is null."));
    // The failed copy leaves the cleared clipboard empty.
    EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());

    Part<FrameLoop>(*form).ReplaceFrameForTest(Pattern(40, 30, 3));
    const int mark = MarkLog();
    EXPECT_EQ(Statuses(R"({"COMMAND":"COPY"})"), (QStringList{"OK: Image copied to clipboard", kUpdated}));
    EXPECT_TRUE(LinesSince(mark).contains(QStringLiteral("Copy image to clipboard:")));
    EXPECT_EQ(LoggedMessages().last(), QStringLiteral("Command COPY: Frame copied to clipboard successfully."));
    // The frame is BGR with 3 bytes per pixel, so the clipboard image is converted to BGR888 and
    // compared row by row, 40 × 3 = 120 bytes per row.
    const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_BGR888);
    ASSERT_EQ(copied.size(), QSize(40, 30));
    for (int y = 0; y < 30; ++y)
        ASSERT_EQ(std::memcmp(copied.constScanLine(y), Part<FrameLoop>(*form).Frame().ptr(y), 40 * 3), 0)
            << "row " << y;
}

TEST_F(IpcCommandTest, DelayKeepsTheWindowAliveAndRejectsNonNumbers)
{
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    // This 5 ms timer counts how often the event loop runs during a delay.
    timer.start(5);
    QElapsedTimer clock;
    clock.start();
    // Zero, a negative value and 0.0001 seconds all return at once; the keys differ only in case.
    EXPECT_EQ(Statuses(R"({"delay_seconds":0,"DELAY_SECONDS":-3,"delay_seconds":"0.0001"})"), QStringList{kUpdated});
    EXPECT_LT(clock.elapsed(), 2000) << "nothing to wait for (a negative delay must not become a huge one)";

    // Measured on the counter the wait uses: whole milliseconds.
    const uint32_t start = GetTickCount();
    ticks = 0;
    EXPECT_EQ(Statuses(R"({"delay_seconds":"0.25"})"), QStringList{kUpdated});
    // The tick counter is unsigned, so the subtraction stays correct even if the counter wraps.
    EXPECT_GE(GetTickCount() - start, 250u);
    // More than 5 ticks of a 5 ms timer in at least 250 ms shows that events were handled during
    // the wait.
    EXPECT_GT(ticks, 5) << "timers keep running during the wait";

    // Only plain decimal text is accepted. inf, nan, hex, a decimal comma and an empty string each
    // throw, and the exception keeps COPY from running.
    for (const char* value : {"abc", "inf", "nan", "0x10", "1,5", ""}) {
        EXPECT_EQ(Statuses(QStringLiteral(R"({"delay_seconds":"%1","command":"COPY"})").arg(value).toStdString()),
                  QStringList{QStringLiteral("Exception: '%1' is not a valid floating point value").arg(value)});
    }
}

TEST_F(IpcCommandTest, ResolutionSelectsTheFirstMatchingFormatItem)
{
    const int mark = MarkLog();
    EXPECT_EQ(Statuses(R"({"Resolution":"1280x720"})"), QStringList{kUpdated});
    EXPECT_EQ(Widget<TFormatListBox>(*form, "lbDetail")->ItemIndex(), -1) << "a text found in no item changes nothing";
    // An object value is not taken as a resolution, and "resolution" in lower case is not the key.
    EXPECT_EQ(Statuses(R"({"Resolution":{"w":640},"resolution":"640x480"})"), QStringList{kUpdated});
    EXPECT_EQ(Widget<TFormatListBox>(*form, "lbDetail")->ItemIndex(), -1)
        << "an object is no resolution; the name is case-sensitive";
    // One "process property" header from each of the two requests shows that both requests reached
    // the property pass.
    EXPECT_EQ(LinesSince(mark).count(QStringLiteral("process property")), 2);

    // The resolution is applied before Brightness fails, even though it comes second in the
    // request.
    EXPECT_EQ(Statuses(R"({"Brightness":"bad","Resolution":"640x480"})"),
              QStringList{"Exception: 'bad' is not a valid integer value"});
    EXPECT_EQ(Widget<TFormatListBox>(*form, "lbDetail")->ItemIndex(), 1)
        << "the resolution is taken first, wherever it stands";
    // A part of an item's text, here its format code, is enough to select that item.
    EXPECT_EQ(Statuses(R"({"Resolution":"YUY2"})"), QStringList{kUpdated});
    EXPECT_EQ(Widget<TFormatListBox>(*form, "lbDetail")->ItemIndex(), 2);
}

TEST_F(IpcCommandTest, TheWindowServesItsSocketUntilItCloses)
{
    const std::string path = ServedWindowSocket();
    ASSERT_FALSE(path.empty());
    // WhilePumping keeps the window's events running while the blocking exchange waits for its
    // reply.
    const auto response = WhilePumping([&] { return Exchange(path, R"({"command":"COPY"})"); });
    ASSERT_TRUE(response);
    // rfind(…, 0) == 0 is a prefix test. The answer repeats "Status" once per status, in order,
    // and the TickCount follows them.
    EXPECT_EQ(response->rfind(
                  R"({"Status":"Error: No frame captured to copy","Status":"OK: Parameters updated","TickCount":)", 0),
              0u)
        << *response;
    EXPECT_TRUE(
        LoggedMessages().contains(QStringLiteral("IPC Server: Thread started on ") + QString::fromStdString(path)));
    EXPECT_TRUE(LoggedMessages().contains(QStringLiteral(R"(IPC In: {"command":"COPY"})")));

    // Closing the window in the middle of a long wait ends the wait and the server.
    auto client = std::async(std::launch::async, [&] { return Exchange(path, R"({"delay_seconds":60})"); });
    QTimer::singleShot(200, form.get(), [&] { form->close(); });
    QElapsedTimer clock;
    clock.start();
    // The closed window sends no response, so the client receives nullopt.
    EXPECT_EQ(WhilePumping([&] { return client.get(); }), std::nullopt);
    // The 20 s bound is far below the requested 60 s, so the wait must have ended early.
    EXPECT_LT(clock.elapsed(), 20000);
    struct stat info { };
    // lstat fails once the socket file has been removed.
    EXPECT_NE(::lstat(path.c_str(), &info), 0) << "the socket file is gone with the server";
}

// Sends one request and goes: fully closed, or (halfClosed) only its sending side shut.
platform::UniqueFd SendAndLeave(const std::string& path, const std::string& request, bool halfClosed)
{
    int error = 0;
    // On failure, ConnectLocal leaves errno's value in error, and strerror turns it into the
    // message printed on failure.
    platform::UniqueFd fd = platform::ConnectLocal(path, error);
    EXPECT_TRUE(fd) << std::strerror(error);
    if (!fd)
        return fd;
    // MSG_NOSIGNAL turns a send to a closed peer into an EPIPE error instead of a SIGPIPE that
    // would end the test process.
    EXPECT_EQ(::send(fd.get(), request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    if (halfClosed) {
        ::shutdown(fd.get(), SHUT_WR);
        return fd;
    }
    // Returning an empty handle drops fd here, which is the full close.
    return {};
}

TEST_F(IpcCommandTest, AClientThatHangsUpEndsItsWaitAndOthersAreServed)
{
    const std::string path = ServedWindowSocket();
    ASSERT_FALSE(path.empty());

    // This client asks for a delay of 1e9 seconds and then leaves at once.
    SendAndLeave(path, R"({"delay_seconds": 1e9})", false);
    // Should the wait hold on, closing the window ends it, so the test fails instead of hanging.
    QTimer::singleShot(25000, form.get(), [&] { form->close(); });
    const auto response = WhilePumping([&] { return Exchange(path, R"({"command":"COPY"})"); });
    ASSERT_TRUE(response) << "the vanished client's wait held the server";
    EXPECT_EQ(response->rfind(R"({"Status":"Error: No frame captured to copy","Status":"OK: Parameters updated")", 0),
              0u)
        << *response;
    // Exactly one hang-up is logged, for the client that left.
    EXPECT_EQ(LoggedMessages().filter(QStringLiteral("hung up")).size(), 1)
        << LoggedMessages().join(u'\n').toStdString();

    // One that only stopped sending still reads its response, after its whole wait.
    QElapsedTimer clock;
    clock.start();
    // A half-closed client is still answered after its full 0.3 s delay.
    const platform::UniqueFd waiting = SendAndLeave(path, R"({"delay_seconds": 0.3})", true);
    pollfd ready{waiting.get(), POLLIN, 0};
    // poll, with a 10 s limit, returns 1 once the response can be read; pumping keeps the server's
    // window working meanwhile.
    ASSERT_EQ(WhilePumping([&] { return ::poll(&ready, 1, 10000); }), 1);
    EXPECT_GE(clock.elapsed(), 300);
    // The buffer is zeroed, and recv reads one byte less than its size, so a terminating NUL
    // always remains for std::string.
    char buffer[256] = {};
    ASSERT_GT(::recv(waiting.get(), buffer, sizeof buffer - 1, 0), 0);
    EXPECT_NE(std::string(buffer).find(R"("Status":"OK: Parameters updated")"), std::string::npos) << buffer;
    // A half close is not counted as a hang-up, so the count stays at 1.
    EXPECT_EQ(LoggedMessages().filter(QStringLiteral("hung up")).size(), 1);
}

} // namespace
} // namespace lensorva::test
