// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera/camera_combo_box.h"
#include "camera/capture_controller.h"
#include "camera/format_list_box.h"
#include "platform/capture_stream.h"
#include "platform/ini_file.h"
#include "platform/program_paths.h"
#include "platform/simulated/simulated_stream.h"
#include "support/failing_writes.h"
#include "support/test_support.h"
#include "support/window_fixture.h"
#include "support/window_parts.h"
#include "support/window_widgets.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace lensorva::test {
namespace {

// Two simulated cameras. A format's position in the list is the ResolutionIdx the settings store.
// For Camera B, index 0 is 96x54, 1 is 48x36 and 2 is 40x30; the CaptureSize checks below rely on
// these sizes. Camera A has only positions 0 and 1, so a stored 2 is out of its range.
const char* const kCamerasAB = R"({"cameras": [
  {"name": "Camera A", "formats": [{"width": 64, "height": 48, "fourcc": "YUY2"},
                                    {"width": 32, "height": 24, "fourcc": "YUY2"}]},
  {"name": "Camera B", "formats": [{"width": 96, "height": 54, "fourcc": "MJPG"},
                                    {"width": 48, "height": 36, "fourcc": "MJPG"},
                                    {"width": 40, "height": 30, "fourcc": "RGB24"}]}
]})";

// Every test writes the camera list before it builds a window. Settings.ini and the user's
// per-camera file live under the fixture's dir in "config/lensorva", and the program's own
// per-camera file sits directly in dir.
class SettingsTest : public WindowTest {
protected:
    // Runs before any CreateWindow, so the first enumeration already sees both cameras.
    void SetUp() override { WriteCameras(kCamerasAB); }

    TForm1Options Options()
    {
        TForm1Options options = DefaultOptions();
        // Message boxes are collected instead of shown. Most tests end by checking `messages` is
        // empty, which means the user saw no dialog. The lambda captures this, so the options must
        // not outlive the fixture.
        options.ShowMessage = [this](const QString& text) { messages << text; };
        return options;
    }
    // The file the window reads and writes under the default options. Tests that change
    // ConfigFolder or ExecutablePath look elsewhere.
    QString SettingsPath() const { return dir.filePath("config/lensorva/Settings.ini"); }
    void WriteSettings(const std::string& text)
    {
        // The folder is made first so the file can be written before any window has saved; mkpath
        // also succeeds when the folder already exists.
        QDir().mkpath(dir.filePath("config/lensorva"));
        WriteFile(dir, "config/lensorva/Settings.ini", text);
    }
    // Raw bytes, for checks on the exact text the save produced.
    std::string SettingsText() const { return ReadFile(SettingsPath().toStdString()); }
    // The same file parsed, so tests can look up a key by section. Each lookup's default is a
    // value the window never writes, so a missing key shows up as that default.
    IniFile Settings() const { return IniFile::Parse(QByteArray::fromStdString(SettingsText())); }
    // The per-camera file beside the program.
    void WritePerCameraFile(const std::string& text) { WriteFile(dir, "lensorva.ini", text); }
    // The user's own per-camera file.
    void WriteUserPerCameraFile(const std::string& text)
    {
        QDir().mkpath(dir.filePath("config/lensorva"));
        WriteFile(dir, "config/lensorva/lensorva.ini", text);
    }
    void SelectCamera(int index)
    {
        // The change handler is called explicitly after the index is set. The per-camera lookup
        // and any start it triggers therefore finish inside this call, whatever the index change
        // alone does.
        Widget<TCameraComboBox>(*form, "cbCamera")->setCurrentIndex(index);
        form->cbCameraChange(Widget<TCameraComboBox>(*form, "cbCamera"));
    }
    // The size of the frames the running capture delivers (empty: no capture).
    cv::Size CaptureSize() const
    {
        // No capture gives an empty size, which no format in the camera list has.
        if (!Part<CaptureController>(*form).Capture())
            return {};
        // Throws std::bad_cast if the stream is not simulated; every camera here comes from the
        // written JSON.
        return dynamic_cast<simulated::Stream&>(*Part<CaptureController>(*form).Capture()).FrameSize();
    }
    // True if any log line carries the auto-start prefix.
    bool AutoStartLogged() const { return LoggedMessages().filter(QStringLiteral("Auto-started camera: ")).size() > 0; }

    // Every ShowMessage text, in order.
    QStringList messages;
};

TEST_F(SettingsTest, FirstRunRestoresNothing)
{
    // No Settings.ini exists yet, so every check below sees the window's own defaults.
    TForm1& window = CreateWindow(Options());
    EXPECT_EQ(Widget<TCameraComboBox>(window, "cbCamera")->currentIndex(), 0) << "the enumeration's own choice";
    EXPECT_EQ(Widget<TFormatListBox>(window, "lbDetail")->ItemIndex(), -1);
    EXPECT_FALSE(Part<CaptureController>(window).Capture());
    EXPECT_FALSE(window.windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(AutoStartLogged());
    // Opening the window only reads; the file appears only when something saves.
    EXPECT_FALSE(QFile::exists(SettingsPath())) << "loading writes nothing";
}

TEST_F(SettingsTest, TheLastSessionComesBackMaximizedWithItsCameraAndFormat)
{
    TForm1& first = CreateWindow(Options());
    SelectCamera(1);
    Widget<TFormatListBox>(first, "lbDetail")->SetItemIndex(2);
    first.Action_StartExecute(Widget<QPushButton>(first, "btnStart"));
    ASSERT_TRUE(Part<CaptureController>(first).Capture());
    // Taken before maximizing: the placement saved must be this normal frame, not the maximized
    // one.
    const QRect normal = first.frameGeometry();
    first.setWindowState(Qt::WindowMaximized);
    // Closing the window is what writes the file here; no explicit save is called.
    first.close();

    const IniFile ini = Settings();
    // 2 is the stored value for a maximized window. 0 is normal, as the save test below checks.
    EXPECT_EQ(ini.ReadInteger("Placement", "WindowState", -1), 2);
    EXPECT_EQ(ini.ReadString("LastSession", "CameraName", ""), "Camera B");
    EXPECT_EQ(ini.ReadInteger("LastSession", "ResolutionIdx", -1), 2);
    // The choice is stored twice: once for the session and once under the camera's own section.
    EXPECT_EQ(ini.ReadInteger("Camera B", "ResolutionIdx", -1), 2);
    EXPECT_EQ(ini.ReadInteger("LastSession", "AutoStart", -1), 1);
    EXPECT_EQ(QRect(ini.ReadInteger("Placement", "Left", -1), ini.ReadInteger("Placement", "Top", -1),
                    ini.ReadInteger("Placement", "Width", -1), ini.ReadInteger("Placement", "Height", -1)),
              normal)
        << "the placement of the last normal state";
    // The first window is destroyed before the second is built, so the second starts only from
    // what is on disk.
    form.reset();

    TForm1& second = CreateWindow(Options());
    EXPECT_TRUE(second.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(Widget<TCameraComboBox>(second, "cbCamera")->currentText(), "Camera B");
    // Three entries prove Camera B's formats were listed, not Camera A's two.
    EXPECT_EQ(FormatEntries().size(), 3);
    EXPECT_EQ(Widget<TFormatListBox>(second, "lbDetail")->ItemIndex(), 2);
    EXPECT_TRUE(Widget<QTimer>(second, "Timer1")->isActive());
    EXPECT_EQ(CaptureSize(), cv::Size(40, 30)) << "the third format runs";
    // Exactly one auto-start line: the restored session starts the capture once.
    EXPECT_EQ(LoggedMessages().filter("Auto-started camera: "), QStringList{"Auto-started camera: Camera B"});
}

TEST_F(SettingsTest, SavingWritesTheTableAndKeepsEverythingElse)
{
    // The existing file has a comment, an unrelated section and a lower-case [placement] section
    // with a key the window does not own. The save must reuse that section rather than add a
    // second [Placement], and keep the rest byte for byte.
    WriteSettings("; kept as it is\n"
                  "[Update]\n"
                  "BaseURL=https://updates.example/\n"
                  "PublicKey=00ff\n"
                  "\n"
                  "[placement]\n"
                  "top=-10\n"
                  "Custom=yes\n");
    TForm1& window = CreateWindow(Options());
    SelectCamera(1);
    Widget<TFormatListBox>(window, "lbDetail")->SetItemIndex(2);
    window.SaveSettings();

    const std::string text = SettingsText();
    // rfind(prefix, 0) == 0 is a starts-with test. Everything up to the first rewritten key must
    // be unchanged, including the comment, the blank line, the section order and the lower-case
    // spelling.
    EXPECT_EQ(text.rfind("; kept as it is\n[Update]\nBaseURL=https://updates.example/\nPublicKey=00ff\n\n"
                         "[placement]\ntop=",
                         0),
              0u)
        << text;
    const IniFile ini = Settings();
    const QRect frame = window.frameGeometry();
    // "Placement"/"Top" is read from a file spelled "[placement]"/"top=", so lookups ignore case.
    // The default -999 cannot be confused with a real negative edge such as the old -10.
    EXPECT_EQ(ini.ReadInteger("Placement", "Top", -999), frame.top());
    EXPECT_EQ(ini.ReadInteger("Placement", "Left", -999), frame.left());
    EXPECT_EQ(ini.ReadInteger("Placement", "Width", -999), frame.width());
    EXPECT_EQ(ini.ReadInteger("Placement", "Height", -999), frame.height());
    // The foreign key in the window's own section survives the save.
    EXPECT_EQ(ini.ReadString("Placement", "Custom", ""), "yes");
    EXPECT_EQ(ini.ReadInteger("Placement", "WindowState", -1), 0);
    EXPECT_EQ(ini.ReadString("LastSession", "CameraName", ""), "Camera B");
    EXPECT_EQ(ini.ReadInteger("LastSession", "ResolutionIdx", -9), 2);
    // The session is stored as auto-starting although this test never started a capture.
    EXPECT_EQ(ini.ReadInteger("LastSession", "AutoStart", -9), 1);
    EXPECT_EQ(ini.ReadInteger("Camera B", "ResolutionIdx", -9), 2);
}

TEST_F(SettingsTest, AMaximizedWindowKeepsItsLastNormalPlacement)
{
    // An earlier normal placement that the maximized save must keep.
    WriteSettings("[Placement]\nTop=11\nLeft=22\nWidth=333\nHeight=244\n");
    TForm1& window = CreateWindow(Options());
    window.setWindowState(Qt::WindowMaximized);
    window.SaveSettings();
    const IniFile ini = Settings();
    EXPECT_EQ(ini.ReadInteger("Placement", "Top", -1), 11);
    EXPECT_EQ(ini.ReadInteger("Placement", "Left", -1), 22);
    EXPECT_EQ(ini.ReadInteger("Placement", "Width", -1), 333);
    EXPECT_EQ(ini.ReadInteger("Placement", "Height", -1), 244);
    // Only the state changes to maximized; the four edges stay those of the last normal placement.
    EXPECT_EQ(ini.ReadInteger("Placement", "WindowState", -1), 2);
}

TEST_F(SettingsTest, PlacementIsRestoredOntoTheWorkArea)
{
    // The expected rectangle is built from this size with its origin at 0,0. Left=5000 and Top=-50
    // lie off the work area, so the window is pulled in: the right edge meets the work area's
    // right edge and the top becomes 0. The 300x200 size is kept. On a 1920-wide work area, left
    // would be 1620.
    const QSize workArea = QGuiApplication::primaryScreen()->availableGeometry().size();
    WriteSettings("[Placement]\nTop=-50\nLeft=5000\nWidth=300\nHeight=200\nWindowState=1\n");
    TForm1& window = CreateWindow(Options());
    EXPECT_EQ(window.frameGeometry(), QRect(workArea.width() - 300, 0, 300, 200));
    EXPECT_EQ(window.windowState(), Qt::WindowNoState) << "a stored 1 restores a normal window";

    // A second file and a second window in the same test. A stored 2 gives a maximized window
    // whatever the edges.
    WriteSettings("[Placement]\nTop=40\nLeft=30\nWidth=300\nHeight=200\nWindowState=2\n");
    TForm1& maximized = CreateWindow(Options());
    EXPECT_TRUE(maximized.windowState() & Qt::WindowMaximized);
}

TEST_F(SettingsTest, ValuesThatAreNotNumbersReadAsTheDefaults)
{
    // "abc", "12px", "1.5e2", "two" and "first" are not whole numbers, so each reads as its
    // default; only Width=400 is usable. The camera name is valid, so Camera B is chosen, but no
    // format position is.
    WriteSettings("[Placement]\nTop=abc\nLeft=12px\nWidth=400\nHeight=1.5e2\nWindowState=two\n"
                  "[LastSession]\nCameraName=Camera B\nResolutionIdx=first\n");
    TForm1& window = CreateWindow(Options());
    EXPECT_EQ(Widget<TCameraComboBox>(window, "cbCamera")->currentIndex(), 1) << "the camera is found";
    EXPECT_EQ(Widget<TFormatListBox>(window, "lbDetail")->ItemIndex(), -1) << "an unreadable position means none";
    EXPECT_FALSE(Part<CaptureController>(window).Capture());
    EXPECT_FALSE(AutoStartLogged());
    EXPECT_FALSE(window.windowState() & Qt::WindowMaximized);

    // Unreadable edges and sizes keep the window where and as large as it is.
    window.setGeometry(60, 50, 500, 350);
    // Loading again onto a known geometry shows what unreadable keys do: 60,50,500,350 becomes
    // 60,50,400,350, with only the width taken from the file.
    window.LoadSettings();
    EXPECT_EQ(window.frameGeometry(), QRect(60, 50, 400, 350));
}

TEST_F(SettingsTest, TheCameraNameMatchesIgnoringCaseAndIsLoggedAsStored)
{
    // The stored spelling differs from the enumerated "Camera B" only in case. Index 0 is 96x54.
    WriteSettings("[LastSession]\nCameraName=cAMERA b\nResolutionIdx=0\n");
    TForm1& window = CreateWindow(Options());
    EXPECT_EQ(Widget<TCameraComboBox>(window, "cbCamera")->currentIndex(), 1);
    EXPECT_EQ(FormatEntries().size(), 3) << "the formats of camera B are listed";
    EXPECT_EQ(Widget<TFormatListBox>(window, "lbDetail")->ItemIndex(), 0);
    // The log shows the name as written in the file, not the enumerated spelling.
    EXPECT_TRUE(LoggedMessages().contains(QStringLiteral("Auto-started camera: cAMERA b")));
}

TEST_F(SettingsTest, AStoredCameraOrFormatThatIsGoneRestoresNothing)
{
    // The second value is the expected camera index. Case by case: an unknown name, Camera A with
    // position 2 beyond its two formats, a negative position, and an empty name. A name that is
    // not found keeps the enumeration's choice (0). A found camera stays selected (1) even when
    // its position is bad. None of these selects a format, starts a capture or shows a dialog.
    const std::pair<const char*, int> cases[] = {
        {"[LastSession]\nCameraName=Camera C\nResolutionIdx=0\n", 0},
        {"[LastSession]\nCameraName=Camera A\nResolutionIdx=2\n", 0},
        {"[LastSession]\nCameraName=Camera B\nResolutionIdx=-1\n", 1},
        {"[LastSession]\nCameraName=\nResolutionIdx=0\n", 0},
    };
    for (const auto& [settings, camera] : cases) {
        WriteSettings(settings);
        // Each iteration writes a new file and builds a new window from it.
        TForm1& window = CreateWindow(Options());
        EXPECT_EQ(Widget<TCameraComboBox>(window, "cbCamera")->currentIndex(), camera) << settings;
        EXPECT_EQ(Widget<TFormatListBox>(window, "lbDetail")->ItemIndex(), -1) << settings;
        EXPECT_FALSE(AutoStartLogged()) << settings;
        EXPECT_TRUE(messages.isEmpty()) << settings;
    }
}

TEST_F(SettingsTest, AFolderThatCannotBeCreatedIsSilentlySkipped)
{
    // The configuration "folder" is a file: nothing can be created inside it.
    const std::string blocker = WriteFile(dir, "not-a-folder", "x");
    // ConfigFolder points at a regular file, so the folder cannot be made and nothing can be
    // created inside it.
    TForm1Options options = Options();
    options.ConfigFolder = QString::fromStdString(blocker);
    TForm1& window = CreateWindow(options);
    SelectCamera(1);
    window.SaveSettings();
    // The blocking file keeps its one byte: the save neither replaced it nor wrote into it.
    EXPECT_EQ(ReadFile(blocker), "x");
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(SettingsTest, AFailedWriteLeavesTheOldFileWhole)
{
    // Two kinds of failed save follow, and after each the file must still read exactly like this.
    const std::string old = "[Update]\nBaseURL=https://updates.example/\n[LastSession]\nCameraName=Camera A\n";
    WriteSettings(old);
    TForm1& window = CreateWindow(Options());
    SelectCamera(1);
    const QStringList before = LogLines();
    if (geteuid() != 0) {
        // A folder the user may not write to (root writes anyway, so only as a user).
        const QString folder = dir.filePath("config/lensorva");
        // Owner read and search only. Without write permission on the folder, no entry can be
        // created, removed or renamed in it.
        ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        window.SaveSettings();
        // Write permission is restored at once, so the later saves, reads and the fixture's
        // cleanup can use the folder.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(SettingsText(), old);
    }
    {
        // Kept to this block so that only the save inside it meets failing writes; the reads after
        // it run normally.
        const FailingWrites diskFull;
        window.SaveSettings();
    }
    EXPECT_EQ(SettingsText(), old);
    // A failed save leaves no extra file beside Settings.ini.
    EXPECT_EQ(QDir(dir.filePath("config/lensorva")).entryList(QDir::Files), QStringList{"Settings.ini"});
    // The log is compared with its state before both saves: the failures add no line.
    EXPECT_EQ(LogLines(), before) << "nothing is shown or logged";
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(SettingsTest, ThePerCameraFileStartsItsFormatWhenTheCameraIsChosen)
{
    // The section name is lower case and still matches Camera B; position 1 is 48x36.
    WritePerCameraFile("[camera b]\nResolutionIdx=1\n");
    TForm1& window = CreateWindow(Options());
    // The window opens on Camera A, which has no section, so nothing starts until Camera B is
    // chosen.
    EXPECT_FALSE(Part<CaptureController>(window).Capture()) << "the first camera has no entry";
    SelectCamera(1);
    EXPECT_EQ(Widget<TFormatListBox>(window, "lbDetail")->ItemIndex(), 1);
    EXPECT_EQ(CaptureSize(), cv::Size(48, 36)) << "the second format runs";
    // Starting from the per-camera file also writes the session to Settings.ini.
    EXPECT_EQ(Settings().ReadInteger("LastSession", "ResolutionIdx", -1), 1) << "a start saves the session";
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(SettingsTest, TheUsersPerCameraFileWinsThenTheSystemsThenTheProgramsOwn)
{
    struct Case {
        const char* name;
        std::string user;    // the user's file; "" when there is none
        std::string system;  // the system-wide one ($XDG_CONFIG_DIRS); "" when there is none
        std::string program; // the one beside the program; "" when there is none
        // A number below 0 means neither a selected format nor a running capture is expected.
        int expected;        // the format Camera B starts with, -1 none
    };
    // Order of precedence: user, then system, then program. A file only counts if it has a section
    // for Camera B. A file that has the section but no readable number still decides, giving -1,
    // rather than letting a lower file decide; see "the user's gives no number".
    const Case cases[] = {
        {"only the user's file", "[Camera B]\nResolutionIdx=2\n", "", "", 2},
        {"only the program's file", "", "", "[Camera B]\nResolutionIdx=1\n", 1},
        {"only the system's file", "", "[Camera B]\nResolutionIdx=1\n", "", 1},
        {"both name the camera", "[camera b]\nResolutionIdx=2\n", "", "[Camera B]\nResolutionIdx=1\n", 2},
        {"the user's names another camera", "[Camera A]\nResolutionIdx=1\n", "", "[Camera B]\nResolutionIdx=1\n", 1},
        {"the user's gives no number", "[Camera B]\nResolutionIdx=none\n", "", "[Camera B]\nResolutionIdx=1\n", -1},
        {"the user's over the system's", "[Camera B]\nResolutionIdx=2\n", "[Camera B]\nResolutionIdx=1\n", "", 2},
        {"the system's over the program's", "", "[Camera B]\nResolutionIdx=2\n", "[Camera B]\nResolutionIdx=1\n", 2},
        {"the system's names another camera", "", "[Camera A]\nResolutionIdx=2\n", "[Camera B]\nResolutionIdx=1\n", 1},
    };
    // Each case removes all three files first, so no file from an earlier case is read.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(dir.filePath("lensorva.ini"));
        QFile::remove(dir.filePath("config/lensorva/lensorva.ini"));
        QFile::remove(dir.filePath("system/lensorva/lensorva.ini"));
        if (!c.user.empty())
            WriteUserPerCameraFile(c.user);
        if (!c.system.empty()) {
            QDir().mkpath(dir.filePath("system/lensorva"));
            WriteFile(dir, "system/lensorva/lensorva.ini", c.system);
        }
        if (!c.program.empty())
            WritePerCameraFile(c.program);
        TForm1Options options = Options();
        // The first system folder has no file, so the lookup goes on to the second. This is where
        // the system file for these cases lives.
        options.SystemConfigFolders = QStringList{dir.filePath("empty"), dir.filePath("system")};
        TForm1& window = CreateWindow(options);
        SelectCamera(1);
        EXPECT_EQ(Widget<TFormatListBox>(window, "lbDetail")->ItemIndex(), c.expected);
        // A capture exists exactly when a format position was found.
        EXPECT_EQ(static_cast<bool>(Part<CaptureController>(window).Capture()), c.expected >= 0);
        // The window goes before the next case's files are written.
        form.reset();
        QFile::remove(SettingsPath()); // each case starts without a last session
    }
    EXPECT_TRUE(messages.isEmpty());
}

// Unset and empty both fall back to /etc/xdg. A set value is split on ':' and kept in order.
// Relative entries and empty entries between two colons are dropped, so "relative/xdg::/srv/xdg"
// gives only /srv/xdg.
TEST(SystemConfigFolders, ComeFromXdgConfigDirsInOrder)
{
    const struct {
        const char* value; // nullptr: unset
        QStringList folders;
    } cases[] = {
        {nullptr, {"/etc/xdg"}},
        {"", {"/etc/xdg"}},
        {"/opt/site/xdg:/etc/xdg", {"/opt/site/xdg", "/etc/xdg"}},
        {"relative/xdg::/srv/xdg", {"/srv/xdg"}},
    };
    // Both the value and whether it was set are saved, since an empty value and no variable are
    // different cases above.
    const QByteArray saved = qgetenv("XDG_CONFIG_DIRS");
    const bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_DIRS");
    for (const auto& c : cases) {
        if (c.value)
            qputenv("XDG_CONFIG_DIRS", c.value);
        else
            qunsetenv("XDG_CONFIG_DIRS");
        EXPECT_EQ(SystemConfigFolders(), c.folders) << (c.value ? c.value : "unset");
    }
    // The variable is restored after the loop, so other tests in this process see the environment
    // they started with.
    if (wasSet)
        qputenv("XDG_CONFIG_DIRS", saved);
    else
        qunsetenv("XDG_CONFIG_DIRS");
    // Folder, then the program's base name as a subfolder, then that name with ".ini".
    EXPECT_EQ(SystemPerCameraFileFor(QStringLiteral("/etc/xdg"), QStringLiteral("/usr/bin/lensorva")),
              QStringLiteral("/etc/xdg/lensorva/lensorva.ini"));
}

TEST_F(SettingsTest, TheSettingsFolderIsNamedWithoutTheProgramsExtension)
{
    TForm1Options options = Options();
    // The program path has an extension, which the settings folder must not carry.
    options.ExecutablePath = dir.filePath("Viewer.exe");
    CreateWindow(options);
    SelectCamera(1);
    form->SaveSettings();
    // "Viewer.exe" gives the folder "Viewer".
    EXPECT_TRUE(QFile::exists(dir.filePath("config/Viewer/Settings.ini")));
    EXPECT_FALSE(QDir(dir.filePath("config/Viewer.exe")).exists());
}

TEST_F(SettingsTest, WhenBothFilesNameAFormatTheLastSessionRunsAlone)
{
    // Both files name a position for Camera B: 1 from the per-camera file and 2 from the last
    // session.
    WritePerCameraFile("[Camera B]\nResolutionIdx=1\n");
    WriteSettings("[LastSession]\nCameraName=Camera B\nResolutionIdx=2\n");
    TForm1& window = CreateWindow(Options());
    // The session's position is the one left selected, and its 40x30 stream is the one running.
    EXPECT_EQ(Widget<TFormatListBox>(window, "lbDetail")->ItemIndex(), 2);
    EXPECT_EQ(CaptureSize(), cv::Size(40, 30)) << "the second start replaced the first stream";
    EXPECT_TRUE(Widget<QTimer>(window, "Timer1")->isActive());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(SettingsTest, APerCameraPositionBeyondTheListAsksForAFormat)
{
    // Camera B has positions 0 to 2, so 3 is past the end.
    WritePerCameraFile("[Camera B]\nResolutionIdx=3\n");
    TForm1& window = CreateWindow(Options());
    SelectCamera(1);
    // The one message expected here is the window's prompt to choose a format. A bad position from
    // the last session, by contrast, shows nothing.
    EXPECT_EQ(messages, QStringList{QStringLiteral("請先從列表中選擇一個解析度")});
    EXPECT_EQ(Widget<TFormatListBox>(window, "lbDetail")->ItemIndex(), -1);
    EXPECT_FALSE(Part<CaptureController>(window).Capture());
}

TEST_F(SettingsTest, WithoutAPerCameraFileChoosingACameraStartsNothing)
{
    TForm1& window = CreateWindow(Options());
    SelectCamera(1);
    EXPECT_EQ(Widget<TFormatListBox>(window, "lbDetail")->ItemIndex(), -1);
    EXPECT_FALSE(Part<CaptureController>(window).Capture());
    EXPECT_TRUE(messages.isEmpty());

    // The file is written after the window exists, and Camera B is chosen again.
    WritePerCameraFile("[Camera A]\nResolutionIdx=1\n");
    SelectCamera(1);
    EXPECT_EQ(Widget<TFormatListBox>(window, "lbDetail")->ItemIndex(), -1) << "another camera's section does not count";
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(SettingsTest, ASettingsFileThatIsNoFileOrTooLargeIsReportedAndLeftAlone)
{
    TForm1& window = CreateWindow(Options());
    SelectCamera(1);
    QDir().mkpath(dir.filePath("config/lensorva"));
    const std::string path = SettingsPath().toStdString();
    // One byte over the limit. The ';' characters make every byte comment text, so only the size
    // can be the reason the file is refused.
    const std::string big(IniFile::kMaxFileBytes + 1, ';');
    // The first member is both the case's name and the phrase the report must contain. The second
    // member builds the obstacle at the settings path: a FIFO, a symbolic link to a FIFO, or an
    // oversized regular file.
    const std::pair<const char*, std::function<void()>> cases[] = {
        // A FIFO used to block the start forever.
        {"not a regular file", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"not a regular file",
         [&] {
             const std::string fifo = dir.filePath("pipe").toStdString();
             ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
             ASSERT_EQ(::symlink(fifo.c_str(), path.c_str()), 0);
         }},
        {"too large", [&] { WriteSettings(big); }},
    };
    for (const auto& [problem, make] : cases) {
        make();
        struct stat before { };
        // stat follows a symbolic link, so in the link case the inode compared is the FIFO's. Had
        // the save put a regular file at the path, the inode would differ.
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        window.LoadSettings();
        const QStringList reported = LoggedMessages().filter(QStringLiteral("Settings not read: "));
        ASSERT_FALSE(reported.isEmpty()) << problem;
        // Only the newest report is checked, because earlier cases leave their own lines in the
        // log.
        EXPECT_TRUE(reported.last().contains(SettingsPath()) && reported.last().contains(problem))
            << reported.last().toStdString();
        window.SaveSettings();
        struct stat after { };
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << problem << ": never replaced";
        // For a FIFO the size stays 0; for the large file it stays kMaxFileBytes + 1.
        EXPECT_EQ(after.st_size, before.st_size) << problem;
        // Both paths are cleared so the next case's mkfifo and symlink can create them; both calls
        // fail on a path that already exists.
        QFile::remove(SettingsPath());
        QFile::remove(dir.filePath("pipe"));
    }
    // Each problem is logged but none reaches a dialog.
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(SettingsTest, APerCameraFileThatIsAFifoReadsAsNoEntry)
{
    // The program's per-camera file path holds a FIFO instead of a file.
    const std::string fifo = dir.filePath("lensorva.ini").toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    TForm1& window = CreateWindow(Options());
    SelectCamera(1); // used to wait for a writer forever
    // The FIFO gives Camera B no entry: no format is chosen, nothing starts and the call returns.
    EXPECT_EQ(Widget<TFormatListBox>(window, "lbDetail")->ItemIndex(), -1);
    EXPECT_FALSE(Part<CaptureController>(window).Capture());
}

} // namespace
} // namespace lensorva::test
