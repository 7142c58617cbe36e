#include "support/failing_writes.h"
#include "support/image_codec.h"
#include "support/same_image.h"
#include "support/test_support.h"
#include "support/window_parts.h"
#include "support/window_widgets.h"
#include "view/view_controller.h"
#include "view/view_image.h"
#include "window/capture_fixture.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>
#include <opencv2/imgproc.hpp>

namespace lensorva::test {
namespace {

cv::Mat Frame(cv::Size size)
{
    cv::Mat frame;
    simulated::FillTestPattern(frame, size, 77);
    return frame;
}

cv::Mat AsMat(const QImage& picture)
{
    const QImage bgr = picture.convertToFormat(QImage::Format_BGR888);
    return cv::Mat(bgr.height(), bgr.width(), CV_8UC3, const_cast<uchar*>(bgr.constBits()),
                   static_cast<size_t>(bgr.bytesPerLine()))
        .clone();
}

// The save dialog is answered by the test: a name, or a cancel.
class ExportTest : public CaptureWindowTest {
protected:
    void SetUp() override
    {
        WriteCameras(kSmallCameras);
        TForm1Options options = DefaultOptions();
        options.ShowMessage = [this](const QString& text) { messages << text; };
        options.RunSavePictureDialog = [this](QFileDialog& dialog) {
            ++dialogRuns;
            timerRanDuringDialog = Widget<QTimer>(*form, "Timer1")->isActive();
            shownDialog = &dialog;
            if (answer.isEmpty())
                return false;
            dialog.selectFile(answer);
            return true;
        };
        CreateWindow(options);
    }

    // Shows one frame of `size` with the current orientation and filter, at `zoom`.
    void ShowFrame(cv::Size size, double zoom = 1.0) { ShowFrame(Frame(size), zoom); }
    void ShowFrame(const cv::Mat& frame, double zoom)
    {
        Part<ViewController>(*form).SetZoomFactor(zoom);
        InstallScriptedStream().script.push_back(frame.clone());
        Tick();
        ASSERT_FALSE(Widget<TViewImage>(*form, "image1")->Picture().isNull());
    }

    QString answer;
    int dialogRuns = 0;
    bool timerRanDuringDialog = true;
    QFileDialog* shownDialog = nullptr;
};

TEST_F(ExportTest, NothingToSaveBeforeTheFirstFrame)
{
    const int lines = LogLines().size();
    Widget<QAction>(*form, "SaveImage1")->trigger();
    EXPECT_EQ(LogLines().mid(lines), QStringList{QStringLiteral("沒有圖片可以儲存")}) << "a raw line, no time";
    EXPECT_EQ(dialogRuns, 0);
    EXPECT_FALSE(Widget<QTimer>(*form, "Timer1")->isActive()) << "the timer is not touched";
}

TEST_F(ExportTest, SavesTheShownPictureAtTheFramesResolutionThroughTheDialog)
{
    Widget<QAction>(*form, "EdgeEnhancements1")->trigger();
    Widget<QAction>(*form, "Mirror1")->trigger();
    cv::Mat frame = Frame({160, 120});
    cv::rectangle(frame, cv::Rect(20, 30, 50, 40), cv::Scalar(255, 255, 255), cv::FILLED); // an edge to find
    ShowFrame(frame, 3.3);
    answer = dir.filePath(QStringLiteral("edges")); // the dialog completes a name without extension
    Widget<QAction>(*form, "SaveImage1")->trigger();
    ASSERT_EQ(dialogRuns, 1);
    EXPECT_FALSE(timerRanDuringDialog) << "the live view pauses while the dialog is open";
    EXPECT_TRUE(Widget<QTimer>(*form, "Timer1")->isActive());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();

    // What the view shows: the mirrored frame's edges, black and white.
    cv::Mat mirrored, grey, edges, expected;
    cv::flip(frame, mirrored, 1);
    cv::cvtColor(mirrored, grey, cv::COLOR_BGR2GRAY);
    cv::Canny(grey, edges, 50.0, 150.0, 3);
    cv::cvtColor(edges, expected, cv::COLOR_GRAY2BGR);
    const QString file = answer + QStringLiteral(".bmp");
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_TRUE(ReadFile(file.toStdString()).starts_with("BM"));
    const cv::Mat saved = test::ReadImage(file);
    EXPECT_TRUE(SameImage(saved, expected)) << "the filtered picture at 160 x 120, not the zoomed view";
    EXPECT_GT(cv::countNonZero(edges), 100) << "there are edges to show";
}

TEST_F(ExportTest, TheDialogOffersThePictureFormatsAndStartsInPictures)
{
    ShowFrame({48, 32});
    Widget<QAction>(*form, "SaveImage1")->trigger();
    ASSERT_TRUE(shownDialog);
    EXPECT_EQ(shownDialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(shownDialog->nameFilters(),
              (QStringList{"All (*.jpg *.bmp *.png *.gif)", "JPEG Image File (*.jpg)", "Bitmaps (*.bmp)",
                           "PNG Portable Network Graphics (*.png)", "GIF Graphics Interchange Format (*.gif)"}));
    EXPECT_EQ(shownDialog->defaultSuffix(), QStringLiteral("bmp"));
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    EXPECT_EQ(shownDialog->directory().absolutePath(),
              QDir(pictures).exists() ? QDir(pictures).absolutePath() : QDir::home().absolutePath());
    EXPECT_EQ(Part<ViewController>(*form).SavePictureDialog1(), shownDialog) << "one dialog, kept";
    EXPECT_EQ(shownDialog->parentWidget(), form.get()) << "above the window, not hidden beneath it";

    // Cancelled: nothing written, and the timer runs again even though no capture did.
    EXPECT_TRUE(Widget<QTimer>(*form, "Timer1")->isActive());
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.bmp")}, QDir::Files), QStringList{});
}

TEST_F(ExportTest, AFailedSaveIsShownAndTheViewGoesOn)
{
    ShowFrame({160, 120});
    const std::string old = WriteFile(dir, QStringLiteral("shot.png"), "the old picture");
    answer = QString::fromStdString(old);
    {
        // Less than the PNG header and the first chunk: the encoder packs the pattern tightly.
        const FailingWrites diskFull(40);
        Widget<QAction>(*form, "SaveImage1")->trigger();
    }
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("Cannot save \"%1\": File too large").arg(answer));
    EXPECT_EQ(ReadFile(old), "the old picture");
    EXPECT_TRUE(Widget<QTimer>(*form, "Timer1")->isActive()) << "the live view does not stay paused";

    messages.clear();
    answer = dir.filePath(QStringLiteral("missing/shot.jpg"));
    Widget<QAction>(*form, "SaveImage1")->trigger();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Cannot save \"%1\": No such file or directory").arg(answer)});
}

TEST_F(ExportTest, CtrlCCopiesTwiceAndLogsOnce)
{
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    ShowFrame({160, 120}, 2.0);
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    QSignalSpy changes(clipboard, &QClipboard::dataChanged);
    const int lines = LogLines().size();

    QTest::keyClick(form->windowHandle(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(changes.count(), 2) << "the menu's shortcut on the press, the key-up handler on the release";
    EXPECT_EQ(LogLines().mid(lines), QStringList{QStringLiteral("Ctrl-C")});
    const QImage copied = clipboard->image();
    EXPECT_EQ(copied.size(), QSize(160, 120)) << "the frame's resolution, not the zoomed view";
    EXPECT_TRUE(SameImage(AsMat(copied), AsMat(Widget<TViewImage>(*form, "image1")->Picture())));
}

TEST_F(ExportTest, KeyUpCopiesOnlyForCtrlAndC)
{
    ShowFrame({48, 32});
    QClipboard* clipboard = QGuiApplication::clipboard();
    const struct {
        int key;
        Qt::KeyboardModifiers shift;
        bool copies;
    } cases[] = {
        {Qt::Key_C, Qt::ControlModifier, true},
        {Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier, true},
        {Qt::Key_C, Qt::NoModifier, false},
        {Qt::Key_C, Qt::ShiftModifier, false},
        {Qt::Key_X, Qt::ControlModifier, false},
    };
    for (const auto& c : cases) {
        clipboard->clear();
        const int lines = LogLines().size();
        form->FormKeyUp(form.get(), c.key, c.shift);
        EXPECT_EQ(LogLines().mid(lines), c.copies ? QStringList{QStringLiteral("Ctrl-C")} : QStringList{}) << c.key;
        EXPECT_EQ(clipboard->image().size(), c.copies ? QSize(48, 32) : QSize(0, 0)) << c.key;
    }
}

TEST_F(ExportTest, NothingToCopyStillLogsTheKey)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    const int lines = LogLines().size();
    form->FormKeyUp(form.get(), Qt::Key_C, Qt::ControlModifier);
    Widget<QAction>(*form, "CopyImagetoClipboard1")->trigger();
    EXPECT_EQ(LogLines().mid(lines), QStringList{QStringLiteral("Ctrl-C")});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    EXPECT_TRUE(messages.isEmpty());
}

} // namespace
} // namespace lensorva::test
