// The Help menu's controller without the main window: a plain parent widget, hooks
// that record what would reach the desktop and the operator.
#include "about/About.h"
#include "about/about_controller.h"
#include "about/about_unit.h"
#include "support/printers.h"
#include "support/test_support.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>
#include <gtest/gtest.h>

#include <stdexcept>

namespace lensorva::test {
namespace {

class AboutControllerTest : public testing::Test {
protected:
    void SetUp() override
    {
        previousFolder = QDir::currentPath();
        options.ExecutablePath = dir.filePath(QStringLiteral("prefix/bin/lensorva"));
        options.SettingsFile = dir.filePath(QStringLiteral("config/lensorva/Settings.ini")); // absent: no server
        options.CacheFolder = dir.filePath(QStringLiteral("cache"));
        options.OpenUrl = [this](const QUrl& url) { opened << url; };
    }
    void TearDown() override { QDir::setCurrent(previousFolder); }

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
    std::unique_ptr<AboutController> controller;
};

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

TEST_F(AboutControllerTest, AGuideThatCannotBeOpenedIsReportedNotThrown)
{
    options.OpenUrl = [](const QUrl&) -> void { throw std::runtime_error("no opener for readme.html"); };
    QDir(dir.path()).mkpath(QStringLiteral("prefix/bin"));
    WriteFile(dir, QStringLiteral("prefix/bin/readme.html"), "beside");
    QDir::setCurrent(dir.path());

    EXPECT_NO_THROW(Controller().OpenUserGuide());
    EXPECT_EQ(reported, QStringList{QStringLiteral("no opener for readme.html")});
}

TEST_F(AboutControllerTest, WithoutAnOpenerTheGuidesPathIsShown)
{
    // A desktop without xdg-utils.
    options.OpenUrl = nullptr;
    QList<QUrl> tried;
    options.OpenWithDesktop = [&tried](const QUrl& url) {
        tried << url;
        return false;
    };
    AboutController& about = Controller();
    QDir(dir.path()).mkpath(QStringLiteral("prefix/bin"));
    QDir(dir.path()).mkpath(QStringLiteral("prefix/share/doc/lensorva"));
    const QString installed = dir.filePath(QStringLiteral("prefix/share/doc/lensorva/readme.html"));
    WriteFile(dir, QStringLiteral("prefix/share/doc/lensorva/readme.html"), "<html></html>");
    QDir::setCurrent(dir.path());

    about.OpenUserGuide();
    EXPECT_EQ(tried, QList<QUrl>{QUrl::fromLocalFile(installed)});
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported[0].contains(installed)) << reported[0].toStdString();
    EXPECT_TRUE(reported[0].contains(QStringLiteral("xdg-utils"))) << reported[0].toStdString();
}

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
