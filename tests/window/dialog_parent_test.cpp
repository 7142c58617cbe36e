// SPDX-License-Identifier: GPL-3.0-or-later
// A dialog or message box opened from another window opens above it: parented to
// the dialog it came from, never left beneath it.
#include "camera/camera_settings_dialog.h"
#include "support/modal_watcher.h"
#include "support/window_fixture.h"
#include "support/window_widgets.h"

#include <QAction>
#include <QFileDialog>
#include <QMessageBox>
#include <QWindow>
#include <gtest/gtest.h>

namespace lensorva::test {
namespace {

// Before each test, SetUp writes the two-camera list, so every window these tests create lists
// cameras.
class DialogParentTest : public WindowTest {
protected:
    void SetUp() override { WriteCameras(kTwoCameras); }
};

TEST_F(DialogParentTest, CameraSettingsDialogAndAMessageShownWhileItIsOpen)
{
    TForm1Options options = DefaultOptions();
    QWidget* dialogParent = nullptr;
    QWidget* messageParent = nullptr;
    TCameraSettingsDialog* shown = nullptr;
    bool messageAnswered = false;
    // The hook stands in for running the dialog: it records the dialog and its parent, shows it,
    // and raises a message while the dialog is visible. The watcher answers that message with Ok
    // and records its parent. The final reject closes the dialog so that
    // Action_ShowNativePropertyDialogExecute returns.
    options.RunCameraSettingsDialog = [&](TCameraSettingsDialog& dialog) {
        shown = &dialog;
        dialogParent = dialog.parentWidget();
        dialog.show();
        const ModalWatcher watcher([&](QWidget& modal) {
            auto* message = qobject_cast<QMessageBox*>(&modal);
            ASSERT_TRUE(message);
            messageParent = message->parentWidget();
            ClickThroughWindow(*message->button(QMessageBox::Ok));
        });
        // A message raised while the dialog is open, e.g. by an error of the window.
        static_cast<ILogSink&>(*form).ShowMessage(QStringLiteral("something went wrong"));
        // This is set only after ShowMessage returns, so it shows the message was answered instead
        // of left blocking the test.
        messageAnswered = true;
        dialog.reject();
    };
    CreateWindow(options);
    form->Action_ShowNativePropertyDialogExecute(nullptr);
    ASSERT_TRUE(shown);
    // The dialog hangs from the main window, and the message hangs from the open dialog, not from
    // the window.
    EXPECT_EQ(dialogParent, form.get());
    EXPECT_EQ(messageParent, shown);
    EXPECT_TRUE(messageAnswered);
}

TEST_F(DialogParentTest, ControlValueFileDialogsAndAMessageWithoutDialogBelongToTheWindow)
{
    CreateWindow();
    form->show();
    QList<QWidget*> parents;
    QStringList kinds;
    // The watcher exists before any trigger. It logs each modal's class name and parent, then
    // closes it, message boxes with Ok and other dialogs with reject, so that each trigger
    // returns.
    const ModalWatcher watcher([&](QWidget& modal) {
        kinds << QString::fromLatin1(modal.metaObject()->className());
        parents << modal.parentWidget();
        if (auto* message = qobject_cast<QMessageBox*>(&modal))
            ClickThroughWindow(*message->button(QMessageBox::Ok));
        else if (auto* dialog = qobject_cast<QDialog*>(&modal))
            dialog->reject();
    });
    Widget<QAction>(*form, "ExportControlValues1")->trigger();
    Widget<QAction>(*form, "ImportControlValues1")->trigger();
    static_cast<ILogSink&>(*form).ShowMessage(QStringLiteral("no dialog open"));
    // Export and import each open one file dialog; a message shown while no dialog is open belongs
    // to the window.
    EXPECT_EQ(kinds, (QStringList{QStringLiteral("QFileDialog"), QStringLiteral("QFileDialog"),
                                  QStringLiteral("QMessageBox")}));
    EXPECT_EQ(parents, (QList<QWidget*>{form.get(), form.get(), form.get()}));
}

} // namespace
} // namespace lensorva::test
