// SPDX-License-Identifier: GPL-3.0-or-later
// The Help menu of the main window: the user guide and the About box.
#include "about/About.h"
#include "app/termination.h"
#include "support/modal_watcher.h"
#include "support/printers.h"
#include "support/test_support.h"
#include "support/window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace lensorva::test {
namespace {

// The camera list is empty. The working folder is recorded because the user-guide test changes it,
// and TearDown puts it back so later tests start from the same folder.
class HelpMenuTest : public WindowTest {
protected:
    void SetUp() override
    {
        WriteCameras(R"({"cameras": []})");
        previousFolder = QDir::currentPath();
    }
    void TearDown() override { QDir::setCurrent(previousFolder); }

    // A Help menu item, found by its name as the operator's menu holds it.
    QAction& MenuItem(const char* name)
    {
        // Throws with the item's name, so a renamed item fails with a clear message instead of a
        // null dereference.
        auto* item = form->findChild<QAction*>(QString::fromLatin1(name));
        if (!item)
            throw std::runtime_error(std::string("no menu item ") + name);
        return *item;
    }

    // The executable path is only a name: nothing exists there until a test creates it. OpenUrl
    // and RunAboutBox only record what they are given, so no browser starts and no box waits for
    // input.
    TForm1& Create()
    {
        TForm1Options options = DefaultOptions();
        options.ExecutablePath = dir.filePath(QStringLiteral("prefix/bin/lensorva"));
        options.CacheFolder = dir.filePath(QStringLiteral("cache"));
        options.OpenUrl = [this](const QUrl& url) { opened << url; };
        options.RunAboutBox = [this](TAboutBox& box) {
            shownTitle = box.windowTitle();
            shownVersionLine = box.label_version_UpdateDate->text();
        };
        return CreateWindow(options);
    }

    QString previousFolder;
    QList<QUrl> opened;
    QString shownTitle;
    QString shownVersionLine;
};

TEST_F(HelpMenuTest, AboutShowsTheBoxNamedAfterTheExecutable)
{
    Create();
    MenuItem("Help2").trigger();
    // The title is built from the executable's file name, lensorva.
    EXPECT_EQ(shownTitle, QStringLiteral("About lensorva"));
    // This executable does not exist: no version, no date to read.
    EXPECT_TRUE(shownVersionLine.startsWith(QStringLiteral("Ver: ?.?.?.?, Released on ")))
        << shownVersionLine.toStdString();
    // Once RunAboutBox returns, the window no longer holds the box as a child.
    EXPECT_TRUE(form->findChildren<TAboutBox*>().isEmpty()); // freed once it closed
}

TEST_F(HelpMenuTest, ClosingTheMainWindowEndsTheAboutBox)
{
    bool visibleAfterClose = true;
    TForm1Options options = DefaultOptions();
    options.ExecutablePath = dir.filePath(QStringLiteral("prefix/bin/lensorva"));
    options.CacheFolder = dir.filePath(QStringLiteral("cache"));
    // The box is shown without a modal loop, and the main window is closed from inside the
    // callback. The box must already be hidden when close() returns.
    options.RunAboutBox = [&](TAboutBox& box) {
        box.show();
        form->close();
        visibleAfterClose = box.isVisible();
    };
    CreateWindow(options);
    form->show();
    MenuItem("Help2").trigger();
    EXPECT_FALSE(visibleAfterClose);
}

TEST_F(HelpMenuTest, ATerminationSignalEndsTheQuestionTheAboutBoxAndTheWindowTheNormalWay)
{
    TForm1Options options = DefaultOptions();
    options.ExecutablePath = dir.filePath(QStringLiteral("prefix/bin/lensorva"));
    options.CacheFolder = dir.filePath(QStringLiteral("cache"));
    bool questionEnded = false;
    bool boxEnded = false;
    options.RunAboutBox = [&](TAboutBox& box) {
        // The operator has the box's question open when the signal comes.
        QTimer::singleShot(0, &box, [&] {
            box.Action_check_for_updateExecute();
            questionEnded = true;
        });
        box.exec();
        boxEnded = true;
    };
    CreateWindow(options);
    form->show();
    const QString settings = dir.filePath(QStringLiteral("config/lensorva/Settings.ini"));
    // Removed first, so its existence afterwards proves that this close wrote it.
    QFile::remove(settings);
    QStringList modals;
    const ModalWatcher watcher([&](QWidget& modal) {
        modals << QString::fromLatin1(modal.metaObject()->className());
        // Only the message box sends the termination; the About box, also modal, is only recorded.
        // Both nested loops must then return, and the flags show they did.
        if (qobject_cast<QMessageBox*>(&modal))
            EndOnTerminationSignal(*form);
    });
    MenuItem("Help2").trigger();
    EXPECT_TRUE(questionEnded);
    EXPECT_TRUE(boxEnded);
    EXPECT_TRUE(modals.contains(QStringLiteral("QMessageBox"))) << modals.join(u' ').toStdString();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(QFile::exists(settings)) << "closed the normal way, settings saved";
    EXPECT_TRUE(QApplication::activeModalWidget() == nullptr);
}

TEST_F(HelpMenuTest, InformationOpensTheUserGuide)
{
    Create();
    QDir(dir.path()).mkpath(QStringLiteral("prefix/bin"));
    QDir(dir.path()).mkpath(QStringLiteral("work"));
    // The working folder is a new, empty one, so the first lookup finds no guide there.
    QDir::setCurrent(dir.filePath(QStringLiteral("work")));
    MenuItem("Information1").trigger();
    EXPECT_TRUE(opened.isEmpty()); // no guide anywhere: nothing to open, nothing reported

    // A readme.html beside the executable is found and opened as a local file URL.
    WriteFile(dir, QStringLiteral("prefix/bin/readme.html"), "beside");
    MenuItem("Information1").trigger();
    EXPECT_EQ(opened, (QList<QUrl>{QUrl::fromLocalFile(dir.filePath(QStringLiteral("prefix/bin/readme.html")))}))
        << QUrl::toStringList(opened).join(u' ').toStdString();
}

} // namespace
} // namespace lensorva::test
