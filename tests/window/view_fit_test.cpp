// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/status_bar.h"
#include "platform/simulated/simulated_stream.h"
#include "support/event_wait.h"
#include "support/test_support.h"
#include "support/window_parts.h"
#include "support/window_widgets.h"
#include "view/full_screen_view.h"
#include "view/view_controller.h"
#include "view/view_image.h"
#include "view/zoom.h"
#include "window/capture_fixture.h"

#include <QAction>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <QWindow>

namespace lensorva::test {
namespace {

// A shown window whose view shows one 400 x 300 frame (scroll bars and the fit need
// real geometry).
class ViewFitTest : public CaptureWindowTest {
protected:
    void Open()
    {
        CreateCaptureWindow();
        form->resize(1100, 700);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        box = Widget<QScrollArea>(*form, "ScrollBox1");
        image = Widget<TViewImage>(*form, "image1");
        scripted = nullptr;
    }
    void ShowFrame()
    {
        cv::Mat frame;
        simulated::FillTestPattern(frame, {400, 300}, 0);
        if (!scripted)
            scripted = &InstallScriptedStream();
        scripted->script.push_back(frame);
        Tick();
    }
    ViewController& View() const { return Part<ViewController>(*form); }
    QString Readout() const { return Widget<QToolButton>(*form, "StatusBar1Zoom")->text(); }
    std::string SettingsText() const { return ReadFile(dir.filePath("config/lensorva/Settings.ini").toStdString()); }

    // The picture fills the view in one direction, keeps its aspect, sits in the
    // middle and needs no scroll bar.
    void ExpectFitted(const char* where) const
    {
        SCOPED_TRACE(where);
        const QSize view = box->viewport()->size();
        const double zoom = FitZoom({400, 300}, view);
        EXPECT_DOUBLE_EQ(View().ZoomFactor(), zoom);
        EXPECT_EQ(image->size(), ZoomedSize(400, 300, zoom));
        EXPECT_TRUE(image->width() == view.width() || image->height() == view.height());
        EXPECT_LE(std::abs(image->x() * 2 + image->width() - view.width()), 1) << "in the middle";
        EXPECT_LE(std::abs(image->y() * 2 + image->height() - view.height()), 1);
        EXPECT_FALSE(box->horizontalScrollBar()->isVisible());
        EXPECT_FALSE(box->verticalScrollBar()->isVisible());
        EXPECT_EQ(Readout(), QStringLiteral("Fit %1 %").arg(ZoomPercent(zoom)));
    }

    QScrollArea* box = nullptr;
    TViewImage* image = nullptr;
    ScriptedStream* scripted = nullptr;
};

TEST_F(ViewFitTest, FitFollowsTheWindowAndIsKeptForTheNextStart)
{
    Open();
    ShowFrame();
    EXPECT_FALSE(View().FitAction().isChecked()) << "off by default";
    EXPECT_EQ(View().ZoomFactor(), 1.0);
    EXPECT_EQ(Readout(), QStringLiteral("100 %"));

    Part<QAction>(*form, "FitToWindow1").trigger();
    ExpectFitted("chosen");
    EXPECT_NE(SettingsText().find("[View]\nFit=1"), std::string::npos) << SettingsText();

    form->resize(900, 1000);
    ASSERT_TRUE(WaitUntil([&] { return box->viewport()->height() > 700; }));
    ExpectFitted("after a resize, without a new frame");
    ShowFrame();
    ExpectFitted("the next frame");

    // Kept: the next window starts fitted.
    form.reset();
    Open();
    ShowFrame();
    EXPECT_TRUE(View().FitAction().isChecked());
    ExpectFitted("the next start");

    // The read-out turns it off, at the fitted factor.
    const double fitted = View().ZoomFactor();
    Widget<QToolButton>(*form, "StatusBar1Zoom")->click();
    EXPECT_FALSE(View().FitAction().isChecked());
    EXPECT_DOUBLE_EQ(View().ZoomFactor(), fitted);
    EXPECT_EQ(Readout(), QStringLiteral("%1 %").arg(ZoomPercent(fitted)));
    EXPECT_NE(SettingsText().find("[View]\nFit=0"), std::string::npos);
}

TEST_F(ViewFitTest, ZoomingAFittedPictureStartsFromTheFitAndReadsFramePixels)
{
    Open();
    ShowFrame();
    View().SetFit(true);
    const double fitted = View().ZoomFactor();

    // The read-out names frame pixels: the middle of the fitted picture is the frame's middle.
    QMouseEvent move(QEvent::MouseMove, QPointF(image->width() / 2.0, image->height() / 2.0),
                     QPointF(image->mapToGlobal(QPoint(image->width() / 2, image->height() / 2))), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(image, &move);
    EXPECT_EQ(Widget<TStatusBar>(*form, "StatusBar1")->PanelText(0), QStringLiteral("[200,150] R 0 G 150 B 200"));

    // The zoom keys step on from the fitted factor, to the ladder's next step.
    View().ZoomBySteps(-1);
    EXPECT_EQ(View().ZoomFactor(), ZoomKeyStep(fitted, -1));
    EXPECT_FALSE(View().Fitting());
    EXPECT_FALSE(View().FitAction().isChecked());
    EXPECT_EQ(image->size(), ZoomedSize(400, 300, View().ZoomFactor()));

    // The wheel too: one notch from the fit.
    View().SetFit(true);
    const QPoint centre = box->viewport()->mapToGlobal(box->viewport()->rect().center());
    QWheelEvent wheel(form->windowHandle()->mapFromGlobal(QPointF(centre)), QPointF(centre), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(form->windowHandle(), &wheel);
    EXPECT_DOUBLE_EQ(View().ZoomFactor(), fitted * kZoomStep);
    EXPECT_FALSE(View().Fitting());
    EXPECT_TRUE(WaitUntil([&] {
        return box->horizontalScrollBar()->isVisible() || box->verticalScrollBar()->isVisible();
    })) << "larger than the view: it scrolls again";
}

TEST_F(ViewFitTest, FullScreenShowsThePictureFittedOnBlackAndGivesTheWindowBackAsItWas)
{
    Open();
    View().SetZoomFactor(5.0);
    ShowFrame();
    box->horizontalScrollBar()->setValue(300);
    box->verticalScrollBar()->setValue(200);
    const QSize shown = image->size();

    FullScreenView& fullScreen = Part<FullScreenView>(*form);
    fullScreen.Enter();
    ASSERT_TRUE(fullScreen.Active());
    ASSERT_TRUE(WaitUntil([&] { return box->size() == fullScreen.Screen()->size(); }));
    ExpectFitted("on the screen");
    EXPECT_EQ(box->viewport()->palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_EQ(box->size(), fullScreen.Screen()->size()) << "the view alone, no bands";
    ShowFrame();
    ExpectFitted("a frame on the screen");
    // The window behind lays its client area out again (the side panel moves, the
    // window is resized): the view on the screen stays where it is.
    form->centralWidget()->resize(form->centralWidget()->width() + 40, form->centralWidget()->height() + 30);
    ProcessEventsFor(20);
    EXPECT_EQ(box->geometry(), fullScreen.Screen()->rect());

    // The wheel zooms there as in the window, from the fitted factor.
    const double fitted = View().ZoomFactor();
    QWindow* screen = fullScreen.Screen()->windowHandle();
    ASSERT_TRUE(screen);
    const QPoint centre = box->viewport()->mapToGlobal(box->viewport()->rect().center());
    QWheelEvent wheel(screen->mapFromGlobal(QPointF(centre)), QPointF(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(screen, &wheel);
    EXPECT_DOUBLE_EQ(View().ZoomFactor(), fitted * kZoomStep);

    fullScreen.Leave();
    EXPECT_FALSE(View().Fitting());
    EXPECT_EQ(View().ZoomFactor(), 5.0);
    EXPECT_EQ(image->size(), shown);
    EXPECT_EQ(box->horizontalScrollBar()->value(), 300);
    EXPECT_EQ(box->verticalScrollBar()->value(), 200);
    EXPECT_NE(box->viewport()->palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_EQ(SettingsText().find("Fit="), std::string::npos) << "full screen is no choice to keep";
}

TEST_F(ViewFitTest, TheReadOutShowsTheColourOnlyWhileThePointerIsOverThePicture)
{
    Open();
    ShowFrame();
    QMouseEvent move(QEvent::MouseMove, QPointF(120, 40), QPointF(image->mapToGlobal(QPoint(120, 40))), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(image, &move);
    EXPECT_EQ(Widget<TStatusBar>(*form, "StatusBar1")->PanelText(0), QStringLiteral("[120,40] R 0 G 40 B 120"));
    // A new frame under a still pointer: the colour follows (the pattern's red is the frame number).
    cv::Mat frame;
    simulated::FillTestPattern(frame, {400, 300}, 7);
    scripted->script.push_back(frame);
    Tick();
    EXPECT_EQ(Widget<TStatusBar>(*form, "StatusBar1")->PanelText(0), QStringLiteral("[120,40] R 7 G 40 B 120"));

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(image, &leave);
    EXPECT_EQ(Widget<TStatusBar>(*form, "StatusBar1")->PanelText(0), QString());

    // A smaller frame (another format) has no such pixel: the read-out goes.
    QCoreApplication::sendEvent(image, &move);
    ASSERT_FALSE(Widget<TStatusBar>(*form, "StatusBar1")->PanelText(0).isEmpty());
    simulated::FillTestPattern(frame, {100, 30}, 8);
    scripted->script.push_back(frame);
    Tick();
    EXPECT_EQ(Widget<TStatusBar>(*form, "StatusBar1")->PanelText(0), QString());
}

} // namespace
} // namespace lensorva::test
