// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/status_bar.h"
#include "app/tag.h"
#include "camera/camera_combo_box.h"
#include "camera/format_list_box.h"
#include "support/window_fixture.h"
#include "support/window_widgets.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace lensorva::test {
namespace {

// Tests the main window's camera combo box, format list, status bar, menus and log through the
// shared window fixture. Each test writes the simulated camera file with WriteCameras before
// CreateWindow, because the window enumerates cameras as it starts; some tests rewrite the file
// later so that the window's handlers read a changed or broken file. Widgets are reached by their
// object names through Widget<T>, and CameraEntries, FormatEntries, LogLines and LoggedMessages
// read back what the window shows. Handlers are either called directly on the window or reached
// through keys and signals, so both the code path and the operator's path are covered.
class CameraListTest : public WindowTest { };

TEST_F(CameraListTest, StartListsCamerasAndTheFirstCamerasFormats)
{
    WriteCameras(kTwoCameras);
    TForm1& window = CreateWindow();
    EXPECT_EQ(CameraEntries(), (QStringList{"Logitech Brio", "HD Webcam C270"}));
    // The first camera is chosen at start, so the list shows its three formats.
    EXPECT_EQ(Widget<TCameraComboBox>(window, "cbCamera")->currentIndex(), 0);
    EXPECT_EQ(Widget<TCameraComboBox>(window, "cbCamera")->currentText(), QStringLiteral("Logitech Brio"));
    EXPECT_EQ(FormatEntries(), (QStringList{"Res: 1920x1080 | Format: MJPG ", "Res: 640x480 | Format: RGB24 ",
                                            "Res: 640x480 | Format: YUY2 "}));
    EXPECT_EQ(Widget<TFormatListBox>(window, "lbDetail")->ItemIndex(), -1) << "no selection after filling";
    const QStringList lines = LogLines();
    // Only the first and last log lines are fixed; the lines between them are not checked.
    EXPECT_EQ(lines.first(), QStringLiteral("Memo_log"));
    EXPECT_EQ(lines.last(), QStringLiteral("System: Pipe Server Initialized: CameraControl_IPC_Server"));
}

TEST_F(CameraListTest, NoCameraLeavesEmptyListsAndThePlaceholder)
{
    WriteCameras(R"({"cameras": []})");
    TForm1& window = CreateWindow();
    EXPECT_TRUE(CameraEntries().isEmpty());
    // With no camera the index stays at -1, so the placeholder is shown instead of any text.
    EXPECT_EQ(Widget<TCameraComboBox>(window, "cbCamera")->currentIndex(), -1);
    EXPECT_EQ(Widget<TCameraComboBox>(window, "cbCamera")->currentText(), QString());
    EXPECT_EQ(Widget<TCameraComboBox>(window, "cbCamera")->placeholderText(), QStringLiteral("cbCamera"))
        << "shown while no camera is chosen (English: \"No camera\")";
    EXPECT_TRUE(FormatEntries().isEmpty());
    EXPECT_EQ(LogLines().first(), QStringLiteral("Memo_log"));
    EXPECT_EQ(LogLines().last(), QStringLiteral("System: Pipe Server Initialized: CameraControl_IPC_Server"));

    // Calling this handler with no cameras must also leave both lists empty and nothing chosen.
    window.Device2Click(Widget<QAction>(window, "Device2"));
    EXPECT_TRUE(CameraEntries().isEmpty());
    EXPECT_EQ(Widget<TCameraComboBox>(window, "cbCamera")->currentIndex(), -1);
}

TEST_F(CameraListTest, StatusBarAndComponents)
{
    WriteCameras(kTwoCameras);
    TForm1& window = CreateWindow();
    // The first section is as wide as its pixel read-out with the colour needs.
    EXPECT_GE(Widget<TStatusBar>(window, "StatusBar1")->PanelWidth(0), 100);
    EXPECT_EQ(Widget<TStatusBar>(window, "StatusBar1")->PanelWidth(1), 100);
    EXPECT_EQ(Widget<TStatusBar>(window, "StatusBar1")->PanelWidth(2), 50);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Lensorva"));
    EXPECT_EQ(Widget<QAction>(window, "SaveImage1")->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(Widget<QAction>(window, "CopyImagetoClipboard1")->shortcut(), QKeySequence(QStringLiteral("Ctrl+C")));
    EXPECT_EQ(Widget<QMenu>(window, "Image2")->defaultAction(), Widget<QAction>(window, "Normal1"));
    EXPECT_TRUE(Widget<QAction>(window, "Normal1")->isChecked());
    EXPECT_TRUE(Widget<QAction>(window, "NormalColor1")->isChecked());
    // Each menu action is paired with the tag the window gives it, and the loop compares them one
    // by one.
    const std::pair<QAction*, int> tags[] = {
        {Widget<QAction>(window, "Normal1"), -2},          {Widget<QAction>(window, "Mirror1"), 1},
        {Widget<QAction>(window, "Upsidedown1"), 0},       {Widget<QAction>(window, "Rotate180"), -1},
        {Widget<QAction>(window, "NormalColor1"), 0},      {Widget<QAction>(window, "GaussianBlur1"), 1},
        {Widget<QAction>(window, "BilateralFilter1"), 2},  {Widget<QAction>(window, "Binarization1"), 3},
        {Widget<QAction>(window, "EdgeEnhancements1"), 4}, {Widget<QAction>(window, "EdgeEnhancement1"), 5}};
    for (const auto& [item, tag] : tags)
        EXPECT_EQ(Tag(item), tag) << item->text().toStdString();
    // Triggering one orientation item unchecks another orientation item but leaves the filter item
    // checked, which shows two separate exclusive groups.
    Widget<QAction>(window, "Mirror1")->trigger();
    EXPECT_FALSE(Widget<QAction>(window, "Normal1")->isChecked()) << "orientation items are one radio group";
    EXPECT_TRUE(Widget<QAction>(window, "NormalColor1")->isChecked()) << "filters are another";
    EXPECT_EQ(Widget<QPushButton>(window, "btnStart")->text(), QStringLiteral("Start"));
    EXPECT_EQ(Widget<QPushButton>(window, "Button1")->text(), QStringLiteral("DialogBox"));
    EXPECT_EQ(Widget<QPushButton>(window, "btnEnum")->text(), QStringLiteral("Enum"));
    EXPECT_EQ(Widget<QAction>(window, "N7")->text(), QStringLiteral("One_click_Pimple (一鍵擠痘痘)"));
}

TEST_F(CameraListTest, EnumKeepsThePreviousSelectionWhileItExists)
{
    WriteCameras(kTwoCameras);
    TForm1& window = CreateWindow();
    // Counts only the operator-style Change signal; the selections made from code below must not
    // raise it.
    QSignalSpy changes(Widget<TCameraComboBox>(window, "cbCamera"), &TCameraComboBox::Change);
    Widget<TCameraComboBox>(window, "cbCamera")->setCurrentIndex(1);
    window.Action_EnumExecute(Widget<QPushButton>(window, "btnEnum"));
    EXPECT_EQ(Widget<TCameraComboBox>(window, "cbCamera")->currentIndex(), 1);
    // The kept second camera has a single format.
    EXPECT_EQ(FormatEntries(), QStringList{"Res: 320x240 | Format: YUY2 "});

    WriteCameras(R"({"cameras": [{"name": "Only", "formats": [{"width": 8, "height": 6, "fourcc": "MJPG"}]}]})");
    // With only one camera left, the old index 1 no longer exists and the selection falls back to
    // index 0, whose formats are listed.
    window.Action_EnumExecute(Widget<QPushButton>(window, "btnEnum"));
    EXPECT_EQ(CameraEntries(), QStringList{"Only"});
    EXPECT_EQ(Widget<TCameraComboBox>(window, "cbCamera")->currentIndex(), 0);
    EXPECT_EQ(FormatEntries(), QStringList{"Res: 8x6 | Format: MJPG "});
    EXPECT_EQ(changes.count(), 0) << "selecting from code raises no change event";
}

TEST_F(CameraListTest, EnumWithNoCamerasLeftKeepsFormatsAsTheyWere)
{
    WriteCameras(kTwoCameras);
    TForm1& window = CreateWindow();
    WriteCameras(R"({"cameras": []})");
    // Enumerating an empty file clears the cameras but does not clear the format list, which keeps
    // its three entries.
    window.Action_EnumExecute(Widget<QPushButton>(window, "btnEnum"));
    EXPECT_TRUE(CameraEntries().isEmpty());
    EXPECT_EQ(Widget<TCameraComboBox>(window, "cbCamera")->currentIndex(), -1)
        << "the placeholder shows, not the name of a camera that is gone";
    EXPECT_EQ(Widget<TCameraComboBox>(window, "cbCamera")->currentText(), QString());
    EXPECT_EQ(FormatEntries().size(), 3);
}

TEST_F(CameraListTest, ChoosingTheSecondOfTwoIdenticalCamerasListsItsFormats)
{
    WriteCameras(R"({"cameras": [
        {"name": "Twin", "formats": [{"width": 1, "height": 1, "fourcc": "MJPG"}]},
        {"name": "Twin", "formats": [{"width": 2, "height": 2, "fourcc": "YUY2"}]}]})");
    TForm1& window = CreateWindow();
    EXPECT_EQ(CameraEntries(), (QStringList{"Twin", "Twin"}));
    // Both entries share a name, so the formats must be taken from the chosen index, not from a
    // name lookup that would find the first "Twin".
    Widget<TCameraComboBox>(window, "cbCamera")->setCurrentIndex(1);
    // activated is what the combo box emits for an operator's pick; setCurrentIndex alone does not
    // emit it.
    emit Widget<TCameraComboBox>(window, "cbCamera")->activated(1);
    EXPECT_EQ(FormatEntries(), QStringList{"Res: 2x2 | Format: YUY2 "});
}

TEST_F(CameraListTest, NamelessDeviceIsLeftOutEverywhere)
{
    WriteCameras(R"({"cameras": [
        {"name": null, "formats": [{"width": 1, "height": 1, "fourcc": "MJPG"}]},
        {"name": "Named", "formats": [{"width": 2, "height": 2, "fourcc": "YUY2"}]}]})");
    CreateWindow();
    EXPECT_EQ(CameraEntries(), QStringList{"Named"});
    // The nameless device is dropped before the lists are filled, so the first camera listed, and
    // whose formats are shown, is the named one.
    EXPECT_EQ(FormatEntries(), QStringList{"Res: 2x2 | Format: YUY2 "});
}

TEST_F(CameraListTest, NoTextCanBeTypedALetterJumpsToACamera)
{
    WriteCameras(kTwoCameras);
    TForm1& window = CreateWindow();
    auto* cameras = Widget<TCameraComboBox>(window, "cbCamera");
    EXPECT_FALSE(cameras->isEditable());
    EXPECT_EQ(cameras->lineEdit(), nullptr);
    cameras->setFocus();
    QSignalSpy changes(cameras, &TCameraComboBox::Change);
    // Letters typed within this interval search for one name together; the steps below are separate searches.
    const int interval = QApplication::keyboardInputInterval();
    // A 10 ms interval and the 30 ms wait before each step keep every step's keys in a search of
    // their own; the original interval is restored at the end.
    QApplication::setKeyboardInputInterval(10);

    const struct {
        const char* keys;
        int index;   // the camera chosen afterwards
        int changes; // operator's picks so far
    } steps[] = {
        {"x", 0, 0}, // no name begins with it: nothing happens
        {"H", 1, 1}, // "HD Webcam C270"
        {"l", 0, 2}, // "Logitech Brio", case ignored
    };
    for (const auto& step : steps) {
        QTest::qWait(30);
        QTest::keyClicks(cameras, QString::fromLatin1(step.keys));
        EXPECT_EQ(cameras->currentIndex(), step.index) << step.keys;
        EXPECT_EQ(changes.count(), step.changes) << step.keys;
        EXPECT_EQ(cameras->count(), 2) << "nothing typed becomes an entry";
    }
    // The last letter chose the first camera, so its three formats are listed.
    EXPECT_EQ(FormatEntries().size(), 3) << "the camera a letter picked is bound like any pick";

    // An arrow key moves to the second camera and counts as a third pick.
    QTest::keyClick(cameras, Qt::Key_Down);
    EXPECT_EQ(cameras->currentIndex(), 1);
    EXPECT_EQ(FormatEntries(), QStringList{"Res: 320x240 | Format: YUY2 "});
    QTest::keyClick(cameras, Qt::Key_Return);
    QTest::keyClick(cameras, Qt::Key_Backspace);
    EXPECT_EQ(cameras->currentIndex(), 1) << "Return and Backspace are no picks";
    EXPECT_EQ(changes.count(), 3);
    QApplication::setKeyboardInputInterval(interval);
}

TEST_F(CameraListTest, DoubleClickWithoutSelectionLogsMinusOne)
{
    WriteCameras(kTwoCameras);
    QStringList messages;
    TForm1Options options = DefaultOptions();
    // The message hook is replaced so that no dialog can block the test; the texts are collected
    // instead.
    options.ShowMessage = [&messages](const QString& text) { messages << text; };
    TForm1& window = CreateWindow(options);
    const int before = LogLines().size();
    // With no selected format, a double click logs only the index, -1, and no text.
    window.lbDetailDblClick(Widget<TFormatListBox>(window, "lbDetail"));
    EXPECT_EQ(LogLines().mid(before), QStringList{"-1"});
}

TEST_F(CameraListTest, EnterOnASelectedEntryLogsIndexAndText)
{
    WriteCameras(kTwoCameras);
    TForm1Options options = DefaultOptions();
    options.ShowMessage = [](const QString&) {};
    TForm1& window = CreateWindow(options);
    Widget<TFormatListBox>(window, "lbDetail")->SetItemIndex(2);
    const int before = LogLines().size();
    // Return still counts when Shift is held; the log receives the index and then the entry's
    // text.
    QTest::keyClick(Widget<TFormatListBox>(window, "lbDetail"), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(LogLines().mid(before), (QStringList{"2", "Res: 640x480 | Format: YUY2 "}));
    QTest::keyClick(Widget<TFormatListBox>(window, "lbDetail"), Qt::Key_Space);
    EXPECT_EQ(LogLines().size(), before + 2) << "other keys do nothing";
}

TEST_F(CameraListTest, MalformedCameraFileIsLoggedNotFatal)
{
    // The JSON stops inside the array, so parsing fails while the window is being created.
    WriteCameras("{\"cameras\": [}");
    CreateWindow();
    EXPECT_TRUE(CameraEntries().isEmpty());
    const QStringList messages = LoggedMessages();
    ASSERT_GE(messages.size(), 2);
    // The registration line comes first and the parse error second, with a "Simulated cameras: "
    // prefix.
    EXPECT_EQ(messages[0], QStringLiteral("System: USB Monitoring registered.")) << "the first line of creation";
    EXPECT_TRUE(messages[1].startsWith(QStringLiteral("Simulated cameras: "))) << messages[1].toStdString();
}

TEST_F(CameraListTest, ANumberBeyondADoubleIsTheFilesErrorNotAnException)
{
    // 1e500 exceeds the range of a double, which the camera file reader must report as a file
    // error.
    const char* const overflowing = R"({"cameras": [{"name": "Cam", "fps": 1e500}]})";
    WriteCameras(overflowing);
    TForm1Options options = DefaultOptions();
    options.ShowMessage = [](const QString&) {};
    TForm1* window = nullptr;
    ASSERT_NO_THROW(window = &CreateWindow(options)) << "the start used to end here";
    EXPECT_TRUE(CameraEntries().isEmpty());
    EXPECT_EQ(LoggedMessages().filter(QStringLiteral("Simulated cameras: ")).size(), 1);

    // The file goes bad while the window runs: the operator's handlers read it again.
    form.reset();
    WriteCameras(kTwoCameras);
    window = &CreateWindow(options);
    // The file breaks only after the window has started; each handler below reads it again and
    // must log the error instead of throwing.
    WriteCameras(overflowing);
    EXPECT_NO_THROW(window->cbCameraChange(Widget<TCameraComboBox>(*window, "cbCamera")));
    EXPECT_NO_THROW(window->Action_StartExecute(Widget<QPushButton>(*window, "btnStart")));
    EXPECT_NO_THROW(window->Action_EnumExecute(nullptr));
    const QStringList errors = LoggedMessages().filter(QStringLiteral("Simulated cameras: "));
    ASSERT_FALSE(errors.isEmpty());
    // The logged error names the value that was out of range.
    EXPECT_TRUE(errors.last().contains(QStringLiteral("1e500"))) << errors.last().toStdString();
}

TEST_F(CameraListTest, AddLogLinesAreTimeStampedAndScrolledIntoViewRawLinesAreNot)
{
    WriteCameras(kTwoCameras);
    TForm1& window = CreateWindow();
    // The window is made large and 200 raw lines are added so the log can scroll; its bar is then
    // moved to the top.
    window.resize(1600, 1000);
    ILogSink& log = window; // raw lines come from the controllers, through the window's log sink
    for (int i = 0; i < 200; ++i)
        log.AppendRawLog(QStringLiteral("raw %1").arg(i));
    QScrollBar* bar = Widget<QPlainTextEdit>(window, "Memo_log")->verticalScrollBar();
    bar->setValue(0);
    log.AppendRawLog(QStringLiteral("raw line"));
    // Raw lines carry no timestamp and leave the scroll position alone.
    EXPECT_EQ(bar->value(), 0) << "raw lines do not scroll";
    window.AddLog(QStringLiteral("hello"));
    EXPECT_EQ(bar->value(), bar->maximum()) << "AddLog scrolls the newest line into view";
    // AddLog puts an eight-character hh:mm:ss time before " [IPC] " and the text; mid(8) skips the
    // time.
    EXPECT_EQ(LogLines().last().mid(8), QStringLiteral(" [IPC] hello"));
    EXPECT_TRUE(QTime::fromString(LogLines().last().left(8), QStringLiteral("hh:mm:ss")).isValid());
    // An empty message still gets the time and the prefix.
    window.AddLog(QString());
    EXPECT_EQ(LogLines().last().mid(8), QStringLiteral(" [IPC] "));
}

} // namespace
} // namespace lensorva::test
