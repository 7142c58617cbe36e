// SPDX-License-Identifier: GPL-3.0-or-later
// Every dialog against the screen it opens on. Run once per screen (the test command
// configures the offscreen platform: a desktop, a laptop, and a desktop at scale 2),
// so the work area is read from the screen.
#include "about/About.h"
#include "camera/camera_settings_dialog.h"
#include "support/test_support.h"
#include "support/window_fixture.h"
#include "support/window_widgets.h"

#include <QAbstractButton>
#include <QAction>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <string>

namespace lensorva::test {
namespace {

// A camera whose settings dialog lists many controls: more than a small screen holds.
std::string ManyControls()
{
    std::string amp;
    for (const char* name : {"Brightness", "Contrast", "Hue", "Saturation", "Sharpness", "Gamma", "WhiteBalance",
                             "BacklightCompensation", "Gain"})
        amp += std::string(amp.empty() ? "" : ",") + "\"" + name +
               "\": {\"min\": 0, \"max\": 255, \"step\": 1, \"default\": 10, \"caps\": 2}";
    return R"({"cameras": [{"name": "Many", "formats": [{"width": 32, "height": 24, "fourcc": "YUY2"}],
      "video_proc_amp": {)" +
           amp + R"(},
      "camera_control": {"Zoom": {"min": 100, "max": 500, "step": 1, "default": 100, "caps": 2},
                         "Exposure": {"min": -11, "max": -2, "step": 1, "default": -6, "caps": 3},
                         "Focus": {"min": 0, "max": 255, "step": 5, "default": 0, "caps": 3}}}]})";
}

class DialogFitTest : public WindowTest {
protected:
    static QRect WorkArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    // Shows `dialog` as the program would and checks it and its buttons against the work area.
    void ExpectOnScreen(QWidget& dialog, const char* what)
    {
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog)) << what;
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        const QRect frame = dialog.frameGeometry();
        EXPECT_TRUE(WorkArea().contains(frame))
            << what << ": " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height() << " on "
            << WorkArea().width() << "x" << WorkArea().height();
        int buttons = 0;
        for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
            if (!button->isVisibleTo(&dialog))
                continue;
            ++buttons;
            const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
            EXPECT_TRUE(WorkArea().contains(onScreen)) << what << ": " << button->text().toStdString();
        }
        EXPECT_GT(buttons, 0) << what;
        dialog.hide();
    }
};

TEST_F(DialogFitTest, CameraSettingsFitsAndScrollsItsControls)
{
    WriteCameras(ManyControls());
    TForm1Options options = DefaultOptions();
    bool scrolls = false;
    options.RunCameraSettingsDialog = [&](TCameraSettingsDialog& dialog) {
        ExpectOnScreen(dialog, "Camera Settings");
        dialog.show();
        QCoreApplication::processEvents();
        const auto* scroll = dialog.findChild<QScrollArea*>();
        scrolls = scroll && scroll->verticalScrollBar()->maximum() > 0;
        dialog.hide();
    };
    TForm1& window = CreateWindow(options);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.Action_ShowNativePropertyDialogExecute(nullptr);
    // Only a screen shorter than the controls' list needs the scroll bar.
    if (WorkArea().height() < 600) {
        EXPECT_TRUE(scrolls) << "the controls that do not fit scroll";
    }
}

TEST_F(DialogFitTest, TheAboutBoxFitsWithItsButtons)
{
    WriteCameras(kTwoCameras);
    TForm1Options options = DefaultOptions();
    options.CacheFolder = dir.filePath(QStringLiteral("cache"));
    bool ran = false;
    options.RunAboutBox = [&](TAboutBox& box) {
        ran = true;
        ExpectOnScreen(box, "About");
        EXPECT_LE(box.SpeedButton_download->geometry().right(), box.width());
    };
    TForm1& window = CreateWindow(options);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    Widget<QAction>(window, "Help2")->trigger();
    EXPECT_TRUE(ran);
}

TEST_F(DialogFitTest, MessageBoxesAndFileDialogsFit)
{
    WriteCameras(kTwoCameras);
    TForm1& window = CreateWindow();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QMessageBox box(QMessageBox::NoIcon, window.windowTitle(),
                    QStringLiteral("A long message about a camera that could not be opened. ").repeated(12),
                    QMessageBox::Ok, &window);
    ExpectOnScreen(box, "message box");

    QFileDialog files(&window);
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setAcceptMode(QFileDialog::AcceptSave);
    files.resize(1400, 900); // what a remembered size can ask for
    ExpectOnScreen(files, "file dialog");
}

} // namespace
} // namespace lensorva::test
