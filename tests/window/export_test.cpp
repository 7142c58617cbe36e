// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/failing_writes.h"
#include "support/image_codec.h"
#include "support/same_image.h"
#include "support/test_support.h"
#include "support/window_parts.h"
#include "support/window_widgets.h"
#include "view/snapshot_controller.h"
#include "view/view_controller.h"
#include "view/view_image.h"
#include "window/capture_fixture.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <QWindow>
#include <opencv2/imgproc.hpp>

namespace lensorva::test {
namespace {

// Fills a frame of the given size with the simulated test pattern, using the same fixed argument
// each time, so equal sizes give equal frames.
cv::Mat Frame(cv::Size size)
{
    cv::Mat frame;
    simulated::FillTestPattern(frame, size, 77);
    return frame;
}

// Converts to BGR888 to match OpenCV's three-channel layout and passes bytesPerLine as the row
// step, because QImage rows may be padded. The clone copies the pixels, because the wrapped buffer
// belongs to the local bgr image, which is freed on return.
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
    // The save hook counts its runs, notes whether Timer1 was running while it ran, and keeps the
    // dialog and the name it first offered. With no answer it returns false, which counts as a
    // cancel; otherwise it selects the answer and, if one is set, the filter.
    void SetUp() override
    {
        WriteCameras(kSmallCameras);
        TForm1Options options = DefaultOptions();
        options.ShowMessage = [this](const QString& text) { messages << text; };
        options.RunSavePictureDialog = [this](QFileDialog& dialog) {
            ++dialogRuns;
            timerRanDuringDialog = Widget<QTimer>(*form, "Timer1")->isActive();
            shownDialog = &dialog;
            proposed = dialog.selectedFiles().value(0);
            if (answer.isEmpty())
                return false;
            dialog.selectFile(answer);
            if (!answerFilter.isEmpty())
                dialog.selectNameFilter(answerFilter);
            return true;
        };
        options.OpenUrl = [this](const QUrl& url) { opened << url; };
        CreateWindow(options);
    }

    // Shows one frame of `size` with the current orientation and filter, at `zoom`.
    void ShowFrame(cv::Size size, double zoom = 1.0) { ShowFrame(Frame(size), zoom); }
    // The zoom is set before the scripted frame is queued, and one Tick shows it; the null check
    // confirms a picture actually reached the view.
    void ShowFrame(const cv::Mat& frame, double zoom)
    {
        Part<ViewController>(*form).SetZoomFactor(zoom);
        InstallScriptedStream().script.push_back(frame.clone());
        Tick();
        ASSERT_FALSE(Widget<TViewImage>(*form, "image1")->Picture().isNull());
    }

    QString answer;
    QString answerFilter; // the filter the operator picks; empty: the one offered
    QString proposed;     // the name the dialog offered
    QList<QUrl> opened;
    int dialogRuns = 0;
    // This starts true, so the check that the timer was stopped can pass only once the dialog has
    // really run with the timer off.
    bool timerRanDuringDialog = true;
    QFileDialog* shownDialog = nullptr;
};

TEST_F(ExportTest, NothingToSaveBeforeTheFirstFrame)
{
    // Counting the lines first means only lines added by the action are compared.
    const int lines = LogLines().size();
    Widget<QAction>(*form, "SaveImage1")->trigger();
    EXPECT_EQ(LogLines().mid(lines), QStringList{QStringLiteral("沒有圖片可以儲存")}) << "a raw line, no time";
    EXPECT_EQ(dialogRuns, 0);
    EXPECT_FALSE(Widget<QTimer>(*form, "Timer1")->isActive()) << "the timer is not touched";
}

TEST_F(ExportTest, SavesTheShownPictureAtTheFramesResolutionThroughTheDialog)
{
    // Edge enhancement and mirroring are on before the frame arrives, so the saved picture must
    // have both applied. The expected image repeats that order: a horizontal flip, grey, Canny
    // with thresholds 50 and 150 and aperture 3, then back to three channels.
    Widget<QAction>(*form, "EdgeEnhancements1")->trigger();
    Widget<QAction>(*form, "Mirror1")->trigger();
    cv::Mat frame = Frame({160, 120});
    cv::rectangle(frame, cv::Rect(20, 30, 50, 40), cv::Scalar(255, 255, 255), cv::FILLED); // an edge to find
    // At zoom 3.3 the view differs in size from the frame, and the saved file must still be 160 x
    // 120.
    ShowFrame(frame, 3.3);
    // A name without extension takes the chosen filter's.
    answer = dir.filePath(QStringLiteral("edges"));
    answerFilter = QStringLiteral("Bitmaps (*.bmp)");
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
    // The answer had no extension, so the chosen Bitmaps filter supplies .bmp; "BM" is the BMP
    // file signature.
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
    // The filters are checked in order, with "All" first; PNG is the one preselected.
    EXPECT_EQ(shownDialog->nameFilters(),
              (QStringList{"All (*.png *.jpg *.bmp *.gif *.tiff)", "JPEG Image File (*.jpg)", "Bitmaps (*.bmp)",
                           "PNG Portable Network Graphics (*.png)", "GIF Graphics Interchange Format (*.gif)",
                           "TIFF Image File (*.tiff)"}));
    EXPECT_EQ(shownDialog->selectedNameFilter(), QStringLiteral("PNG Portable Network Graphics (*.png)"));
    // The pictures folder's "Lensorva", made when first offered.
    const QString folder = dir.filePath(QStringLiteral("Pictures/Lensorva"));
    EXPECT_EQ(shownDialog->directory().absolutePath(), folder);
    EXPECT_TRUE(QDir(folder).exists());
    // The controller hands back the same dialog it showed, so one dialog is kept across saves.
    EXPECT_EQ(Part<SnapshotController>(*form).SavePictureDialog1(), shownDialog) << "one dialog, kept";
    EXPECT_EQ(shownDialog->parentWidget(), form.get()) << "above the window, not hidden beneath it";

    // Cancelled: nothing written, and the timer runs again even though no capture did.
    EXPECT_TRUE(Widget<QTimer>(*form, "Timer1")->isActive());
    // The answer is empty, so the hook cancelled and no picture was written.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.bmp")}, QDir::Files), QStringList{});
}

TEST_F(ExportTest, SnapshotsAreNamedAfterTheCameraAndTheTimeAndSaySoInTheStatusBar)
{
    ShowFrame({48, 32});
    const QString folder = dir.filePath(QStringLiteral("Pictures/Lensorva"));
    // The whole path must match: the folder, the camera name, date and time with dashes in the
    // time, an optional " (n)" when the name is taken, and .png.
    const QRegularExpression named(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(folder) + R"(/Small Cam \d{4}-\d\d-\d\d \d\d-\d\d-\d\d( \(\d+\))?\.png)"));
    const auto notice = [this] { return Part<SnapshotController>(*form).NoticeText(); };

    // The proposal (cancelled).
    Widget<QAction>(*form, "SaveImage1")->trigger();
    EXPECT_TRUE(named.match(proposed).hasMatch()) << proposed.toStdString();

    // The chosen filter gives a name without extension its format; the notice names the file.
    const struct {
        const char* filter;
        const char* extension;
        std::string magic;
    } filters[] = {
        {"PNG Portable Network Graphics (*.png)", ".png", "\x89PNG"},
        {"JPEG Image File (*.jpg)", ".jpg", "\xff\xd8"},
        {"All (*.png *.jpg *.bmp *.gif *.tiff)", ".png", "\x89PNG"},
        {"TIFF Image File (*.tiff)", ".tiff", std::string("II*\0", 4)},
        {"GIF Graphics Interchange Format (*.gif)", ".gif", "GIF8"},
    };
    // Each case gives a filter, the extension it should add, and the file's leading signature.
    // "All" falls back to .png. The TIFF signature contains a NUL byte, so it is built with an
    // explicit length of 4.
    for (const auto& f : filters) {
        SCOPED_TRACE(f.filter);
        answer = dir.filePath(QStringLiteral("shot"));
        answerFilter = QString::fromLatin1(f.filter);
        Widget<QAction>(*form, "SaveImage1")->trigger();
        const QString file = answer + QString::fromLatin1(f.extension);
        ASSERT_TRUE(QFile::exists(file));
        EXPECT_TRUE(ReadFile(file.toStdString()).starts_with(f.magic));
        EXPECT_EQ(notice(), "Saved " + file);
        // Removing the file lets the next case save under the same base name without finding one
        // already there.
        QFile::remove(file);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();

    // Save Image Now: no dialog, into the folder, twice within a second kept apart.
    const int runs = dialogRuns;
    // Taking the listing first lets the count check below ignore files left by earlier saves.
    const QStringList before = QDir(folder).entryList(QDir::Files);
    Widget<QAction>(*form, "SaveImageNow1")->trigger();
    Widget<QAction>(*form, "SaveImageNow1")->trigger();
    EXPECT_EQ(dialogRuns, runs);
    EXPECT_EQ(Widget<QAction>(*form, "SaveImageNow1")->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    const QStringList saved = QDir(folder).entryList(QDir::Files);
    // Two saves within the same second still give two files, which needs the " (n)" suffix when
    // the timestamps match.
    ASSERT_EQ(saved.size(), before.size() + 2);
    for (const QString& name : saved)
        EXPECT_TRUE(named.match(folder + u'/' + name).hasMatch()) << name.toStdString();
    EXPECT_TRUE(notice().startsWith("Saved " + folder + "/Small Cam ")) << notice().toStdString();

    // Open Folder opens the folder of the last save.
    Part<SnapshotController>(*form).OpenFolderButton()->click();
    // The OpenUrl hook only records the URL; nothing is opened for real.
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(folder)});

    // A copy says what went to the clipboard, with nothing to open.
    Widget<QAction>(*form, "CopyImagetoClipboard1")->trigger();
    EXPECT_EQ(notice(), QStringLiteral("Copied 48x32 picture"));
    // After a copy there is no file, so the Open Folder button is hidden.
    EXPECT_TRUE(Part<SnapshotController>(*form).OpenFolderButton()->isHidden());
}

TEST_F(ExportTest, AFailedSaveIsShownAndTheViewGoesOn)
{
    ShowFrame({160, 120});
    // WriteFile returns the file's path. The answer names this existing file, so the save
    // overwrites it.
    const std::string old = WriteFile(dir, QStringLiteral("shot.png"), "the old picture");
    answer = QString::fromStdString(old);
    {
        // Less than the PNG header and the first chunk: the encoder packs the pattern tightly.
        const FailingWrites diskFull(40);
        // The trigger sits inside the scope, so the write limit applies only to this save. The
        // check below holds the old contents intact after the failure.
        Widget<QAction>(*form, "SaveImage1")->trigger();
    }
    ASSERT_EQ(messages.size(), 1);
    // The message quotes the path and adds the system's text for the failed write.
    EXPECT_EQ(messages[0], QStringLiteral("Cannot save \"%1\": File too large").arg(answer));
    EXPECT_EQ(ReadFile(old), "the old picture");
    EXPECT_TRUE(Widget<QTimer>(*form, "Timer1")->isActive()) << "the live view does not stay paused";

    messages.clear();
    // The parent folder "missing" does not exist, so the save fails with "No such file or
    // directory".
    answer = dir.filePath(QStringLiteral("missing/shot.jpg"));
    Widget<QAction>(*form, "SaveImage1")->trigger();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Cannot save \"%1\": No such file or directory").arg(answer)});
}

TEST_F(ExportTest, CtrlCCopiesTwiceAndLogsOnce)
{
    // The window must be shown and active for the key click to reach it and fire the menu
    // shortcut.
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    ShowFrame({160, 120}, 2.0);
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard is cleared and the spy made after ShowFrame, so only changes caused by the key
    // are counted.
    clipboard->clear();
    QSignalSpy changes(clipboard, &QClipboard::dataChanged);
    const int lines = LogLines().size();

    // keyClick sends both a press and a release, which gives two copies but a single log line.
    QTest::keyClick(form->windowHandle(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(changes.count(), 2) << "the menu's shortcut on the press, the key-up handler on the release";
    EXPECT_EQ(LogLines().mid(lines), QStringList{QStringLiteral("Ctrl-C")});
    const QImage copied = clipboard->image();
    EXPECT_EQ(copied.size(), QSize(160, 120)) << "the frame's resolution, not the zoomed view";
    // Both images go through AsMat, so pixels are compared in one format whatever formats the two
    // QImages hold.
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
    // FormKeyUp is called directly. Ctrl with C copies even with Shift and Alt added; C without
    // Ctrl, or Ctrl with another key, does not.
    for (const auto& c : cases) {
        // A cleared clipboard holds a null image of size 0 x 0, which is what the non-copying
        // cases expect.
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
    // No frame has been shown. The key still logs "Ctrl-C", the menu action adds no line and shows
    // no message, and the clipboard keeps its text.
    form->FormKeyUp(form.get(), Qt::Key_C, Qt::ControlModifier);
    Widget<QAction>(*form, "CopyImagetoClipboard1")->trigger();
    EXPECT_EQ(LogLines().mid(lines), QStringList{QStringLiteral("Ctrl-C")});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    EXPECT_TRUE(messages.isEmpty());
}

} // namespace
} // namespace lensorva::test
