// SPDX-License-Identifier: GPL-3.0-or-later
// The Help menu's controller without the main window: a plain parent widget, hooks
// that record what would reach the desktop and the operator.
#include "about/About.h"
#include "about/about_controller.h"
#include "about/about_unit.h"
#include "support/event_wait.h"
#include "support/printers.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>
#include <gtest/gtest.h>

#include <stdexcept>

namespace lensorva::test {
namespace {

// Each test gets a fresh temporary folder laid out as an install prefix, with no settings file,
// and an OpenUrl hook that only records what it is given. The reporter passed to the controller
// records every text it is asked to show. Tests change the current folder, so TearDown puts it
// back.
class AboutControllerTest : public testing::Test {
protected:
    void SetUp() override
    {
        previousFolder = QDir::currentPath();
        // The program sits in prefix/bin, so the installed guide is looked for under
        // prefix/share/doc/lensorva, as the guide test lays it out.
        options.ExecutablePath = dir.filePath(QStringLiteral("prefix/bin/lensorva"));
        options.SettingsFile = dir.filePath(QStringLiteral("config/lensorva/Settings.ini")); // absent: no server
        options.CacheFolder = dir.filePath(QStringLiteral("cache"));
        options.OpenUrl = [this](const QUrl& url) { opened << url; };
    }
    void TearDown() override { QDir::setCurrent(previousFolder); }

    // Each call builds a new controller and replaces the last one, so tests set options first and
    // then call this.
    AboutController& Controller()
    {
        controller =
            std::make_unique<AboutController>(window, options, [this](const QString& text) { reported << text; });
        return *controller;
    }

    QTemporaryDir dir;
    QString previousFolder;
    QWidget window;
    AboutOptions options;
    QList<QUrl> opened;
    QStringList reported;
    // Declared last, so it is destroyed before the window and the recorders that it was given.
    std::unique_ptr<AboutController> controller;
};

// Guides are added one at a time, and each newly added copy is the one opened: first the copy
// beside the program, then the installed copy, then the one in the current folder. When no copy
// exists, nothing is opened and nothing is reported.
TEST_F(AboutControllerTest, UserGuidePrefersTheCurrentFolderThenTheInstalledCopyThenTheProgramsFolder)
{
    AboutController& about = Controller();
    QDir(dir.path()).mkpath(QStringLiteral("work"));
    QDir(dir.path()).mkpath(QStringLiteral("prefix/share/doc/lensorva"));
    QDir(dir.path()).mkpath(QStringLiteral("prefix/bin"));
    QDir::setCurrent(dir.filePath(QStringLiteral("work")));
    const QString inWork = dir.filePath(QStringLiteral("work/readme.html"));
    const QString installed = dir.filePath(QStringLiteral("prefix/share/doc/lensorva/readme.html"));
    const QString beside = dir.filePath(QStringLiteral("prefix/bin/readme.html"));

    about.OpenUserGuide();
    EXPECT_TRUE(opened.isEmpty()); // no guide anywhere: nothing to open, nothing reported

    WriteFile(dir, QStringLiteral("prefix/bin/readme.html"), "beside");
    about.OpenUserGuide();
    WriteFile(dir, QStringLiteral("prefix/share/doc/lensorva/readme.html"), "installed");
    about.OpenUserGuide();
    WriteFile(dir, QStringLiteral("work/readme.html"), "own");
    about.OpenUserGuide();
    EXPECT_EQ(opened,
              (QList<QUrl>{QUrl::fromLocalFile(beside), QUrl::fromLocalFile(installed), QUrl::fromLocalFile(inWork)}))
        << QUrl::toStringList(opened).join(u' ').toStdString();
    EXPECT_TRUE(reported.isEmpty());
}

// An exception thrown by the opener is caught and its message goes to the reporter.
TEST_F(AboutControllerTest, AGuideThatCannotBeOpenedIsReportedNotThrown)
{
    options.OpenUrl = [](const QUrl&) -> void { throw std::runtime_error("no opener for readme.html"); };
    QDir(dir.path()).mkpath(QStringLiteral("prefix/bin"));
    WriteFile(dir, QStringLiteral("prefix/bin/readme.html"), "beside");
    QDir::setCurrent(dir.path());

    EXPECT_NO_THROW(Controller().OpenUserGuide());
    EXPECT_EQ(reported, QStringList{QStringLiteral("no opener for readme.html")});
}

// With no OpenUrl hook, the controller runs DesktopOpenerProgram with the guide's path. The fake
// opener is a shell script that writes its first argument to a file and exits with the chosen
// status.
TEST_F(AboutControllerTest, AnOpenerThatFailsOrIsMissingShowsTheGuidesPath)
{
    // The desktop's opener gets the guide's path; a missing opener (no xdg-utils) and one
    // that ends with another status than 0 (no browser, no handler) are shown with the path.
    options.OpenUrl = nullptr;
    QDir(dir.path()).mkpath(QStringLiteral("prefix/bin"));
    QDir(dir.path()).mkpath(QStringLiteral("prefix/share/doc/lensorva"));
    const QString installed = dir.filePath(QStringLiteral("prefix/share/doc/lensorva/readme.html"));
    WriteFile(dir, QStringLiteral("prefix/share/doc/lensorva/readme.html"), "<html></html>");
    QDir::setCurrent(dir.path());
    const QString argument = dir.filePath(QStringLiteral("opened-with"));
    const auto opener = [&](const char* name, int status) {
        const QString path = QString::fromStdString(WriteFile(
            dir, QString::fromLatin1(name),
            QStringLiteral("#!/bin/sh\nprintf %s \"$1\" > '%1'\nexit %2\n").arg(argument).arg(status).toStdString()));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    };
    const struct {
        const char* name;
        QString program;
        const char* reason; // nullptr: nothing shown
    } cases[] = {
        {"opens", opener("opens", 0), nullptr},
        {"no handler", opener("no-handler", 3), "status 3"},
        {"missing", dir.filePath(QStringLiteral("no-such-opener")), "xdg-utils"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The argument file is cleared before each case, so a file left by an earlier case cannot
        // satisfy the wait.
        QFile::remove(argument);
        reported.clear();
        options.DesktopOpenerProgram = c.program;
        Controller().OpenUserGuide();
        if (c.reason) {
            // Reports arrive only after the opener process ends, so the test waits for them rather
            // than checking at once.
            ASSERT_TRUE(WaitUntil([this] { return !reported.isEmpty(); }));
            ASSERT_EQ(reported.size(), 1);
            EXPECT_TRUE(reported[0].contains(installed)) << reported[0].toStdString();
            EXPECT_TRUE(reported[0].contains(QLatin1String(c.reason))) << reported[0].toStdString();
        } else {
            ASSERT_TRUE(WaitUntil([&] { return QFile::exists(argument); }));
            ProcessEventsFor(200); // a wrong report would come with the opener's end
            EXPECT_TRUE(reported.isEmpty());
        }
        // The file exists only when an opener actually ran, so the missing-opener case skips this
        // check.
        if (QFile::exists(argument)) {
            EXPECT_EQ(ReadFile(argument.toStdString()), installed.toStdString()) << "the path is its one argument";
        }
        // Freeing the controller before the next case means no opener process from this case is
        // still tied to a live controller.
        controller.reset();
    }
}

// While running, the box is a child of the window and the only one there; after each run no box is
// left, so every opening makes and frees its own box.
TEST_F(AboutControllerTest, EachOpeningMakesANewBoxAboveTheWindowAndFreesIt)
{
    QList<TAboutBox*> shown;
    options.RunAboutBox = [&](TAboutBox& box) {
        shown << &box;
        EXPECT_EQ(box.parentWidget(), &window);
        EXPECT_EQ(window.findChildren<TAboutBox*>().size(), 1);
    };
    AboutController& about = Controller();
    about.ShowAboutBox();
    about.ShowAboutBox();
    EXPECT_EQ(shown.size(), 2);
    EXPECT_TRUE(window.findChildren<TAboutBox*>().isEmpty());
    // The texts outlive the boxes that set them.
    EXPECT_EQ(about.Unit().Texts.AppShortName, QStringLiteral("lensorva"));
    EXPECT_EQ(about.Unit().Texts.UpdateStatus, QStringLiteral("Update check not set up"));
}

// ShowAboutBox frees the box and passes the exception on without reporting it.
// ShowAboutBoxReportingErrors frees it too, but catches the exception and reports its message
// instead.
TEST_F(AboutControllerTest, ABoxThatFailsIsFreedAndTheMenuEntryReportsIt)
{
    options.RunAboutBox = [](TAboutBox&) -> void { throw std::runtime_error("cannot show the box"); };
    AboutController& about = Controller();

    EXPECT_THROW(about.ShowAboutBox(), std::runtime_error);
    EXPECT_TRUE(window.findChildren<TAboutBox*>().isEmpty());
    EXPECT_TRUE(reported.isEmpty());

    EXPECT_NO_THROW(about.ShowAboutBoxReportingErrors());
    EXPECT_TRUE(window.findChildren<TAboutBox*>().isEmpty());
    EXPECT_EQ(reported, QStringList{QStringLiteral("cannot show the box")});
}

} // namespace
} // namespace lensorva::test
