// SPDX-License-Identifier: GPL-3.0-or-later
// The window against the screen it opens on. These tests run once per screen
// size (the offscreen platform is configured by the test command), so they read
// the work area from the screen instead of assuming one.
#include "platform/ini_file.h"
#include "support/event_pump.h"
#include "support/test_support.h"
#include "support/window_fixture.h"

#include <QDir>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

namespace lensorva::test {
namespace {

class ScreenFitTest : public WindowTest {
protected:
    void SetUp() override { WriteCameras(kTwoCameras); }

    static QRect WorkArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }
    QString SettingsPath() const { return dir.filePath("config/lensorva/Settings.ini"); }
    void WriteSettings(const std::string& text)
    {
        QDir().mkpath(dir.filePath("config/lensorva"));
        WriteFile(dir, "config/lensorva/Settings.ini", text);
    }
    // Shows the window and lets the frame correction run.
    void Show(TForm1& window)
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        Settle();
    }
    static void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // The window as the operator sees it: inside the work area, title bar included.
    static void ExpectInsideWorkArea(const TForm1& window, const char* what)
    {
        EXPECT_TRUE(WorkArea().contains(window.frameGeometry()))
            << what << ": frame " << window.frameGeometry().x() << "," << window.frameGeometry().y() << " "
            << window.frameGeometry().width() << "x" << window.frameGeometry().height() << " on " << WorkArea().width()
            << "x" << WorkArea().height();
    }
};

TEST_F(ScreenFitTest, TheFirstWindowFitsTheWorkAreaFrameIncluded)
{
    ASSERT_TRUE(QGuiApplication::primaryScreen());
    TForm1& window = CreateWindow();
    Show(window);
    ExpectInsideWorkArea(window, "first start");
    const QSize frame = window.frameGeometry().size() - window.geometry().size();
    EXPECT_GT(frame.height(), 0) << "the platform draws a frame in these tests";

    // Where the screen has room, the client area has its designed size, and that
    // size holds the status bar (the menu bar lies above it).
    const int designHeight = 1016 + window.menuBar()->height() + frame.height();
    if (1626 + frame.width() <= WorkArea().width() && designHeight <= WorkArea().height()) {
        EXPECT_EQ(window.width(), 1626);
        EXPECT_EQ(window.centralWidget()->height() + window.statusBar()->height(), 1016);
    } else {
        EXPECT_EQ(window.frameGeometry().size(),
                  QSize(1626 + frame.width(), designHeight).boundedTo(WorkArea().size()));
    }

    // The placement saved from here and loaded again (as after a device arrival)
    // keeps the title bar on the work area.
    window.SaveSettings();
    window.LoadSettings();
    Settle();
    ExpectInsideWorkArea(window, "after loading the placement again");
}

TEST_F(ScreenFitTest, StoredSizesOutOfBoundsReadAsTheDefault)
{
    ASSERT_TRUE(QGuiApplication::primaryScreen());
    const QSize area = WorkArea().size();
    struct Case {
        QString width, height;
        bool widthKept, heightKept;
        const char* what;
    };
    const Case cases[] = {
        {"-2147483648", "-2147483648", false, false, "the smallest integers"},
        {"2147483647", "2147483647", false, false, "the largest integers"},
        {"20000", "20000", false, false, "larger than any screen"},
        {"0", "99", false, false, "too small to use"},
        {QString::number(area.width() + 1), "400", false, true, "one pixel wider than the work area"},
        {QString::number(area.width()), QString::number(area.height()), true, true, "exactly the work area"},
        {"640", "480", true, true, "an ordinary size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form.reset();
        QFile::remove(SettingsPath());
        const QSize fallback = CreateWindow().frameGeometry().size();
        form.reset();
        WriteSettings("[Placement]\nTop=-2147483648\nLeft=2147483647\nWidth=" + c.width.toStdString() +
                      "\nHeight=" + c.height.toStdString() + "\nWindowState=0\n");
        TForm1& window = CreateWindow();
        Show(window);
        // The default is the size the window has when the settings are read.
        const QSize expected(c.widthKept ? c.width.toInt() : fallback.width(),
                             c.heightKept ? c.height.toInt() : fallback.height());
        EXPECT_EQ(window.frameGeometry().size(), expected);
        ExpectInsideWorkArea(window, c.what);
    }
}

TEST_F(ScreenFitTest, TheNormalSizeSurvivesMaximizedRestarts)
{
    ASSERT_TRUE(QGuiApplication::primaryScreen());
    WriteSettings("[Placement]\nTop=40\nLeft=30\nWidth=900\nHeight=600\nWindowState=2\n");
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        TForm1& window = CreateWindow();
        Show(window);
        EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
        window.showNormal();
        // The correction waits for the restored window to settle.
        PumpUntil([&] { return window.frameGeometry().size() == QSize(900, 600); }, std::chrono::seconds(2));
        EXPECT_EQ(window.frameGeometry().size(), QSize(900, 600)) << "the stored outer size, frame included";
        window.setWindowState(Qt::WindowMaximized);
        Settle();
        window.close();
        form.reset();
    }
    const IniFile ini = IniFile::Parse(QByteArray::fromStdString(ReadFile(SettingsPath().toStdString())));
    EXPECT_EQ(ini.ReadInteger("Placement", "WindowState", -1), 2);

    // Restored and closed in its normal state, it stores what it was given.
    TForm1& window = CreateWindow();
    Show(window);
    window.showNormal();
    PumpUntil([&] { return window.frameGeometry().size() == QSize(900, 600); }, std::chrono::seconds(2));
    window.close();
    form.reset();
    const IniFile after = IniFile::Parse(QByteArray::fromStdString(ReadFile(SettingsPath().toStdString())));
    EXPECT_EQ(QSize(after.ReadInteger("Placement", "Width", -1), after.ReadInteger("Placement", "Height", -1)),
              QSize(900, 600));
}

TEST_F(ScreenFitTest, TheGainRowOfATwelveControlCameraIsInViewWithoutScrolling)
{
    // Twelve controls, all ten of the left column's: the longest column a camera can ask for.
    WriteCameras(R"({"cameras": [{"name": "Webcam",
      "video_proc_amp": {"Brightness": {"min": 0, "max": 255, "step": 1, "default": 128, "caps": 2},
                         "Contrast": {"min": 0, "max": 255, "step": 1, "default": 32, "caps": 2},
                         "Hue": {"min": -180, "max": 180, "step": 1, "default": 0, "caps": 2},
                         "Saturation": {"min": 0, "max": 255, "step": 1, "default": 64, "caps": 2},
                         "Sharpness": {"min": 0, "max": 7, "step": 1, "default": 3, "caps": 2},
                         "Gamma": {"min": 100, "max": 300, "step": 1, "default": 100, "caps": 2},
                         "ColorEnable": {"min": 0, "max": 1, "step": 1, "default": 1, "caps": 2},
                         "WhiteBalance": {"min": 2800, "max": 6500, "step": 10, "default": 4600, "caps": 3},
                         "BacklightCompensation": {"min": 0, "max": 2, "step": 1, "default": 1, "caps": 2},
                         "Gain": {"min": 0, "max": 255, "step": 1, "default": 0, "caps": 2}},
      "camera_control": {"Exposure": {"min": -11, "max": -2, "step": 1, "default": -6, "caps": 3},
                         "Focus": {"min": 0, "max": 255, "step": 5, "default": 0, "caps": 3}}}]})");
    TForm1& window = CreateWindow();
    window.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    Settle();
    // The panel open, as the pointer or F9 opens it.
    auto* pin = window.findChild<QToolButton*>(QStringLiteral("BitBtn_Pin"));
    auto* panel = window.findChild<QFrame*>(QStringLiteral("pnlSide"));
    ASSERT_TRUE(pin && panel);
    pin->click();
    panel->resize(600, panel->height());
    Settle();
    auto* scroll = window.findChild<QScrollArea*>(QStringLiteral("SideScroll"));
    auto* gain = window.findChild<QSlider*>(QStringLiteral("TrackBar_VideoProcAmp_Gain"));
    ASSERT_TRUE(scroll && gain);
    ASSERT_EQ(scroll->verticalScrollBar()->value(), 0);
    const QRect inView(gain->mapTo(scroll->viewport(), QPoint(0, 0)), gain->size());
    EXPECT_TRUE(gain->isVisibleTo(&window));
    EXPECT_TRUE(scroll->viewport()->rect().contains(inView))
        << "Gain at " << inView.x() << "," << inView.y() << "+" << inView.height() << " in "
        << scroll->viewport()->width() << "x" << scroll->viewport()->height();
}

} // namespace
} // namespace lensorva::test
