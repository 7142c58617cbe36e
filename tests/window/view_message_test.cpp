// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera/capture_controller.h"
#include "platform/simulated/simulated_stream.h"
#include "platform/v4l2/v4l2_backend.h"
#include "support/fake_v4l2.h"
#include "support/window_parts.h"
#include "support/window_widgets.h"
#include "view/view_image.h"
#include "view/view_message.h"
#include "window/capture_fixture.h"

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include <cerrno>
#include <functional>

namespace lensorva::test {
namespace {

// Helpers for reading the view's message label and checking that the settings, Start button and
// save actions are enabled together. The tests here never show the window, so visibility is judged
// against the form rather than the screen.
class ViewMessageTest : public CaptureWindowTest {
protected:
    QLabel* Message() const { return Widget<QLabel>(*form, "ViewMessage"); }
    // What the view says, as the operator and a screen reader find it; empty when it says nothing.
    QString Shown() const
    {
        // isVisibleTo(form) asks whether the label would show if the form were shown, so this
        // works on a window that was never shown; a hidden label counts as saying nothing.
        if (!Message()->isVisibleTo(form.get()))
            return QString();
        // Both checks only record failures and the text is still returned, so one wrong parent or
        // accessible name does not hide what the message said.
        EXPECT_EQ(Message()->parentWidget(), Widget<QScrollArea>(*form, "ScrollBox1")->viewport()) << "over the view";
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(Message());
        EXPECT_TRUE(reader && reader->text(QAccessible::Name) == Message()->text()) << "read aloud as it reads";
        return Message()->text();
    }
    // One boolean stands for three controls: the native settings action decides it, and the Start
    // button and SaveImage1 are checked against it.
    bool Bound() const
    {
        const bool settings = Part<QAction>(*form, "Action_ShowNativePropertyDialog").isEnabled();
        EXPECT_EQ(Widget<QPushButton>(*form, "Button1")->isEnabled(), settings);
        EXPECT_EQ(Part<QAction>(*form, "SaveImage1").isEnabled(), settings);
        return settings;
    }
};

TEST_F(ViewMessageTest, NoCameraIsSaidInTheViewUntilOneIsListed)
{
    // The empty list is written for the next listing and also handed to the new window;
    // form.reset() first drops any window the fixture already holds.
    WriteCameras(R"({"cameras": []})");
    form.reset();
    CreateCaptureWindow(R"({"cameras": []})");
    EXPECT_EQ(Shown(), QStringLiteral("No camera found. Connect one."));
    EXPECT_FALSE(Bound()) << "nothing to adjust or save";
    EXPECT_FALSE(VideoProcAmpSlider(*form, 0)->isEnabled());

    // Writing a list with cameras and listing again must clear the message and enable the controls
    // without rebuilding the window.
    WriteCameras(kSmallCameras);
    form->Action_EnumExecute();
    EXPECT_EQ(Shown(), QString());
    EXPECT_TRUE(Bound());
}

TEST_F(ViewMessageTest, CaptureTroubleIsSaidInTheViewAndTheLogKeepsItsLines)
{
    CreateCaptureWindow();
    EXPECT_EQ(Shown(), QString());
    EXPECT_TRUE(Bound());

    Choose(1, 0); // Busy Cam
    form->Action_StartExecute();
    EXPECT_EQ(Shown(), QStringLiteral("Busy Cam is in use by another program."));
    EXPECT_TRUE(LoggedMessages().contains(QStringLiteral("Cannot start camera: Busy Cam (busy)")));

    Choose(0, 1);
    form->Action_StartExecute();
    ASSERT_TRUE(Part<CaptureController>(*form).Capturing());
    // A successful start clears the earlier "in use" message.
    EXPECT_EQ(Shown(), QString()) << "a start says the trouble is over";
    FrameTick();
    // The picture after one frame is the reference: each stream end below must leave it untouched,
    // because the message is a separate label over the viewport.
    const QImage before = Widget<TViewImage>(*form, "image1")->Picture();

    // The flag of StreamEnd picks the wording: true gives the disconnect text, false the stopped
    // text with the reason in parentheses.
    const struct {
        std::optional<StreamEnd> end;
        const char* shown;
        const char* logged;
    } ends[] = {
        {StreamEnd{true, "No such device"},
         "Small Cam was disconnected; the picture comes back when it is plugged in again.",
         "Camera: Small Cam: disconnected (No such device)"},
        {StreamEnd{false, "no frame for 2 s after 3 restarts"},
         "The picture of Small Cam stopped (no frame for 2 s after 3 restarts). Start it again with Start.",
         "Camera: Small Cam: capture stopped (no frame for 2 s after 3 restarts)"},
    };
    // Each case starts capture again, so every end is reported from a running capture and is the
    // last logged line.
    for (const auto& c : ends) {
        Choose(0, 1);
        form->Action_StartExecute();
        ASSERT_TRUE(Part<CaptureController>(*form).Capturing());
        Part<CaptureController>(*form).StreamEnded(c.end);
        EXPECT_EQ(Shown(), QLatin1String(c.shown));
        EXPECT_EQ(LoggedMessages().last(), QLatin1String(c.logged)) << "the log line as it was";
        EXPECT_EQ(Widget<TViewImage>(*form, "image1")->Picture(), before) << "the message is no part of the picture";
    }
}

TEST_F(ViewMessageTest, NodesThisUserMayNotOpenAreNamedWithTheGroupToJoin)
{
    // A fake kernel with one capture node whose open fails with EACCES, so listing finds a device
    // this user cannot open.
    auto kernel = std::make_shared<FakeV4l2>();
    FakeV4l2::Node forbidden = FakeV4l2::CaptureNode("Webcam");
    forbidden.openError = EACCES;
    kernel->Add("/dev/video0", forbidden);
    CreateWindowOn(std::make_shared<v4l2::Backend>(kernel));
    EXPECT_EQ(Shown(), QStringLiteral("No camera found: this user may not open /dev/video0. Add the user to the group "
                                      "'video' (sudo usermod -aG video $USER), then log in again."));
}

// Drives ViewMessages directly on a bare scroll area, with no window. The expected texts come from
// the same static builders, so this test checks only which message wins at each step.
TEST(ViewMessageOrder, AnUnpluggedCameraStaysTheMessageUntilItIsBack)
{
    QScrollArea box;
    ViewMessages messages(box);
    const QString gone = ViewMessages::CaptureEndedText("Brio", true, "No such device");
    const QString none = ViewMessages::NoCameraText({});
    const QString busy = ViewMessages::StartFailedText("Brio", "busy", {});
    // Each step, then what the view says.
    const std::pair<std::function<void()>, QString> steps[] = {
        {[&] { messages.CaptureEnded("Brio", true, "No such device"); }, gone},
        {[&] { messages.NoCameraFound({}); }, gone},           // the last camera unplugged
        {[&] { messages.CamerasFound({"Other Cam"}); }, gone}, // another one is no answer
        {[&] {
             // Only a listing that names the unplugged camera again clears its disconnect message.
             messages.CamerasFound({"Other Cam", "Brio"});
         },
         QString()}, // back
        {[&] { messages.NoCameraFound({}); }, none},
        {[&] { messages.CamerasFound({"Brio"}); }, QString()},
        {[&] { messages.StartFailed("Brio", "busy", {}); }, busy},
        {[&] { messages.CamerasFound({"Brio"}); }, busy}, // still busy: a listing says nothing of that
        {[&] { messages.NoCameraFound({}); }, none},
        {[&] { messages.CaptureStarted(); }, QString()},
    };
    // The step index goes into each failure, because the steps share one ViewMessages and each
    // result depends on the steps before it.
    int step = 0;
    for (const auto& [act, shown] : steps) {
        act();
        EXPECT_EQ(messages.Text(), shown) << "step " << step;
        // The label is found under the viewport by name and must be visible exactly when the text
        // is not empty.
        EXPECT_EQ(box.viewport()->findChild<QLabel*>("ViewMessage")->isVisibleTo(&box), !shown.isEmpty()) << step;
        ++step;
    }
}

// The static builders checked for exact wording, with no widget involved.
TEST(ViewMessageTexts, EachTroubleInAFewWords)
{
    // With two holders, the expected busy text names only the first one, cheese (pid 4242).
    const std::vector<NodeHolder> holder = {{4242, "cheese"}, {4300, "other"}};
    const struct {
        QString text;
        const char* expected;
    } cases[] = {
        {ViewMessages::StartFailedText("Brio", "busy", holder),
         "Brio is in use by another program: cheese (pid 4242)."},
        {ViewMessages::StartFailedText("Brio", "busy", {}), "Brio is in use by another program."},
        {ViewMessages::StartFailedText("Brio", "no longer present", {}),
         "Brio was disconnected; the picture comes back when it is plugged in again."},
        {ViewMessages::StartFailedText("Brio", "permission denied", {}),
         "Brio cannot be opened: permission denied. Add the user to the group 'video' (sudo usermod -aG video "
         "$USER), then log in again."},
        {ViewMessages::StartFailedText("Brio", "Input/output error", {}),
         "Brio could not be started: Input/output error."},
        {ViewMessages::StartFailedText("Brio", "", {}), "Brio could not be started."},
        {ViewMessages::CaptureEndedText("Brio", false, ""), "The picture of Brio stopped. Start it again with Start."},
        {ViewMessages::NoCameraText({"/dev/video0", "/dev/video2"}),
         "No camera found: this user may not open /dev/video0, /dev/video2. Add the user to the group 'video' "
         "(sudo usermod -aG video $USER), then log in again."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, QLatin1String(c.expected));
}

} // namespace
} // namespace lensorva::test
