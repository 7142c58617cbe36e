// SPDX-License-Identifier: GPL-3.0-or-later
// The view's controller without the main window: a plain window holding a scroll
// area and a view, and fakes of the status bar, the log and the frame loop that
// record what reaches them, in order.
#include "processing/shown_frame.h"
#include "support/recording_sinks.h"
#include "view/snapshot_controller.h"
#include "view/view_controller.h"
#include "view/view_image.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <memory>

namespace lensorva::test {
namespace {

// Stands in for the frame loop: tests set its frame and liveness directly, and pause and resume
// are recorded in the shared event list, so their order against the log and the dialog can be
// checked.
class FakeShownFrame : public IShownFrame {
public:
    // Keeps a reference to the list, which must outlive it; in the fixture events is declared
    // before shown.
    explicit FakeShownFrame(QStringList& events) : events_(events) { }
    const cv::Mat& Frame() const override { return frame; }
    bool Live() const override { return live; }
    void PauseLive() override
    {
        live = false;
        events_ << QStringLiteral("pause");
    }
    void ResumeLive() override
    {
        live = true;
        events_ << QStringLiteral("resume");
    }
    cv::Mat frame;
    bool live = true;

private:
    QStringList& events_;
};

// A display picture of `size` that is `colour` all over.
QImage Picture(QSize size, QColor colour)
{
    // RGB32 filled with one colour, so one pixel tells which picture is shown.
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

class ViewControllerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The box starts at x = 100 and is 600 wide, so the left 100 pixels of the 700-wide window
        // are the strip outside the view.
        window.resize(700, 400);
        // The view's box leaves a strip on the left that is the window's, not the view's.
        box = new QScrollArea(&window);
        box->setGeometry(100, 0, 600, 400);
        // Not resizable, so the view keeps the size the controller gives it instead of the box's.
        box->setWidgetResizable(false);
        image = new TViewImage;
        box->setWidget(image);
        // The controller reports to the recording status and log and reads the fake frame loop.
        controller = std::make_unique<ViewController>(window, *image, *box, status, log, shown);
        SnapshotOptions options;
        options.PicturesFolder = dir.filePath(QStringLiteral("Pictures"));
        // Replaces running the dialog: records "dialog", keeps the dialog, and acts as a cancel
        // when answer is empty, otherwise selects answer and accepts.
        options.RunSaveDialog = [this](QFileDialog& dialog) {
            events << QStringLiteral("dialog");
            shownDialog = &dialog;
            if (answer.isEmpty())
                return false;
            dialog.selectFile(answer);
            return true;
        };
        snapshots = std::make_unique<SnapshotController>(window, *image, shown, log, *statusBar, options);
        controller->Start();
    }

    // Shows a finished picture of `size` in `colour`, the frame loop's way.
    void Show(QSize size, QColor colour = Qt::red)
    {
        QImage picture = Picture(size, colour);
        // The loop's frame is a black Mat the size of the picture, as the frame loop would hold
        // with that picture.
        shown.frame = cv::Mat(size.height(), size.width(), CV_8UC3, cv::Scalar::all(0));
        controller->ShowPicture(&picture, size);
    }

    void SendToWindow(QEvent& event) { QCoreApplication::sendEvent(window.windowHandle(), &event); }
    void WheelAt(QPoint global, int delta)
    {
        // The global point is mapped into window coordinates; a delta of 120 is one wheel notch in
        // Qt.
        QWheelEvent event(window.windowHandle()->mapFromGlobal(QPointF(global)), QPointF(global), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        SendToWindow(event);
    }
    void ReleaseCtrlC()
    {
        // A key release, not a press, is what triggers the copy.
        QKeyEvent event(QEvent::KeyRelease, Qt::Key_C, Qt::ControlModifier);
        SendToWindow(event);
    }

    QTemporaryDir dir;
    QStringList events;
    RecordingStatus status;
    // The log and the fake frame record into events, so both are declared after it.
    RecordingLog log{events};
    FakeShownFrame shown{events};
    QString answer;
    QFileDialog* shownDialog = nullptr;
    QWidget window;
    QScrollArea* box = nullptr;
    TViewImage* image = nullptr;
    // Parented to the window, which deletes it.
    QStatusBar* statusBar = new QStatusBar(&window);
    std::unique_ptr<ViewController> controller; // after the window: goes first
    std::unique_ptr<SnapshotController> snapshots;
};

TEST_F(ViewControllerTest, ShowsFinishedPicturesAtItsZoomAndWhitensThemWhenFramesStop)
{
    EXPECT_EQ(image->size(), QSize(0, 0)) << "started empty";
    controller->ShowNoPicture();
    EXPECT_TRUE(image->DisplayPicture().isNull()) << "no picture yet: nothing to whiten";

    // Frame size, zoom and expected view size: 400x300 at 2.5 is 1000x750, and 5x3 at 0.5 is
    // 2.5x1.5.
    const struct {
        QSize frame;
        double zoom;
        QSize view;
    } cases[] = {
        {{400, 300}, 1.0, {400, 300}}, {{400, 300}, 2.5, {1000, 750}}, {{5, 3}, 0.5, {2, 2}}, // halves go to even
    };
    for (const auto& c : cases) {
        controller->SetZoomFactor(c.zoom);
        Show(c.frame, Qt::blue);
        EXPECT_EQ(image->size(), c.view) << c.zoom;
        EXPECT_EQ(image->Picture().size(), c.frame) << "the picture keeps the frame's size";
        EXPECT_EQ(image->DisplayPicture().pixelColor(0, 0), QColor(Qt::blue));
    }

    // A frame without a new picture leaves the shown one; the view still follows the frame.
    controller->SetZoomFactor(1.0);
    // No picture: only the view's size follows the 8x6 frame.
    controller->ShowPicture(nullptr, QSize(8, 6));
    EXPECT_EQ(image->size(), QSize(8, 6));
    EXPECT_EQ(image->DisplayPicture().pixelColor(0, 0), QColor(Qt::blue));

    controller->ShowNoPicture();
    // Still the 5x3 picture, since the null picture left it in place.
    EXPECT_EQ(image->Picture().size(), QSize(5, 3)) << "whitened, not dropped";
    EXPECT_EQ(image->DisplayPicture().pixelColor(4, 2), QColor(Qt::white));

    // Starting again resets the zoom to 1 and empties the view.
    controller->Start();
    EXPECT_EQ(controller->ZoomFactor(), 1.0);
    EXPECT_EQ(image->size(), QSize(0, 0));
}

TEST_F(ViewControllerTest, WheelOnTheWindowZoomsTheFrameTheLoopShows)
{
    window.show();
    ASSERT_TRUE(window.windowHandle());
    // The wheel sizes the view from this frame, since no picture has been shown yet.
    shown.frame = cv::Mat(300, 400, CV_8UC3, cv::Scalar::all(0)); // the loop's frame; no picture shown yet

    const QPoint overView = box->viewport()->mapToGlobal(QPoint(20, 20));
    // One notch up from 1.0 gives 1.1, so 400x300 becomes 440x330.
    WheelAt(overView, 120);
    EXPECT_DOUBLE_EQ(controller->ZoomFactor(), 1.1);
    EXPECT_EQ(image->size(), QSize(440, 330)) << "sized from the frame loop's frame";
    // Status panel 0 shows the cursor's global position in brackets, whether or not the wheel
    // zoomed.
    EXPECT_EQ(status.texts[0], QStringLiteral("[%1,%2]").arg(overView.x()).arg(overView.y()));

    // (10, 10) lies in the strip left of the box.
    const QPoint overStrip = window.mapToGlobal(QPoint(10, 10));
    WheelAt(overStrip, 120);
    EXPECT_DOUBLE_EQ(controller->ZoomFactor(), 1.1) << "outside the view the wheel does not zoom";
    EXPECT_EQ(status.texts[0], QStringLiteral("[%1,%2]").arg(overStrip.x()).arg(overStrip.y()));
}

TEST_F(ViewControllerTest, SavePausesTheLiveViewAroundTheDialogAndReportsFailures)
{
    snapshots->SaveImage();
    // Without a picture only a raw log line is written: no pause, no dialog.
    EXPECT_EQ(events, QStringList{QStringLiteral("raw: 沒有圖片可以儲存")}) << "no pause without a picture";
    EXPECT_EQ(snapshots->SavePictureDialog1(), nullptr) << "no dialog made";

    Show({32, 24});
    events.clear();
    answer = dir.filePath(QStringLiteral("shot.png"));
    snapshots->SaveImage();
    // The live view is paused before the dialog and resumed after it.
    EXPECT_EQ(events, (QStringList{"pause", "dialog", "resume"}));
    EXPECT_EQ(QImage(answer).size(), QSize(32, 24));
    ASSERT_TRUE(shownDialog);
    // The dialog is parented to the window.
    EXPECT_EQ(shownDialog->parentWidget(), &window);
    EXPECT_EQ(snapshots->SavePictureDialog1(), shownDialog);

    events.clear();
    // The missing subfolder makes the save fail; the message is logged before the live view
    // resumes.
    answer = dir.filePath(QStringLiteral("missing/shot.png"));
    snapshots->SaveImage();
    EXPECT_EQ(events, (QStringList{"pause", "dialog",
                                   QStringLiteral("message: Cannot save \"%1\": No such file or directory").arg(answer),
                                   "resume"}));
    EXPECT_TRUE(shown.live) << "the live view goes on after a failure";

    events.clear();
    answer.clear();
    snapshots->SaveImage();
    EXPECT_EQ(events, (QStringList{"pause", "dialog", "resume"})) << "cancelled";
    // Every save reuses the same dialog.
    EXPECT_EQ(snapshots->SavePictureDialog1(), shownDialog) << "one dialog, kept";
}

TEST_F(ViewControllerTest, CtrlCReleasedOnTheWindowCopiesWhileTheControllerLives)
{
    window.show();
    ASSERT_TRUE(window.windowHandle());
    Show({16, 12});
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();

    ReleaseCtrlC();
    // Releasing Ctrl-C logs one raw line and puts the 16x12 picture on the clipboard.
    EXPECT_EQ(events, QStringList{QStringLiteral("raw: Ctrl-C")});
    EXPECT_EQ(clipboard->image().size(), QSize(16, 12));

    // The window's events no longer reach a controller that is gone.
    controller.reset();
    clipboard->clear();
    ReleaseCtrlC();
    EXPECT_EQ(events, QStringList{QStringLiteral("raw: Ctrl-C")});
    EXPECT_TRUE(clipboard->image().isNull());
}

} // namespace
} // namespace lensorva::test
