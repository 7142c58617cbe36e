// SPDX-License-Identifier: GPL-3.0-or-later
// The About box and its update check against a loopback HTTP server.
#include "about/About.h"
#include "about/about_unit.h"
#include "lensorva_version.h"
#include "support/category_messages.h"
#include "support/event_wait.h"
#include "support/http_test_server.h"
#include "support/modal_watcher.h"
#include "support/printers.h"
#include "support/signing_key.h"
#include "support/test_support.h"
#include "support/window_fixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWindow>
#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

namespace lensorva::test {
namespace {

// Server path of the update record; PublishBuild serves each build and its signature in the same
// folder, the signature under the build's name plus .sig.
constexpr const char* kRecordPath = "/NAS_file_Share/lensorva/index.json";
// The built program carries the project version in its note.
const QString kLocalVersion = QStringLiteral("%1.%2.%3.%4")
                                  .arg(LENSORVA_VERSION_MAJOR, 2, 10, QLatin1Char('0'))
                                  .arg(LENSORVA_VERSION_MINOR, 2, 10, QLatin1Char('0'))
                                  .arg(LENSORVA_VERSION_PATCH, 2, 10, QLatin1Char('0'))
                                  .arg(LENSORVA_VERSION_TWEAK, 2, 10, QLatin1Char('0'));

// Returns the permission bits of the path itself. lstat does not follow a final symbolic link, and
// the 07777 mask keeps the set-id, sticky and rwx bits, so a folder made 0700 compares equal to
// 0700u. A failed lstat is reported as a test failure that names the path.
mode_t ModeOf(const QString& path)
{
    struct stat info { };
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 07777;
}

// Threads of this process, as the kernel counts them.
int ThreadCount()
{
    // Each entry under /proc/self/task is one thread of this process, so the count works only
    // where that folder exists. Tests compare it before and after checks to see that the checks'
    // threads end.
    return static_cast<int>(
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Builds the record by plain concatenation, so the arguments go in unescaped. Callers can
// therefore write JSON escapes such as a backslash-u sequence or backslash-r backslash-n, and the
// JSON parser turns each into one character. The notes array is an extra member beside the three a
// usable record needs.
std::string Record(const std::string& fileName, const std::string& version, const std::string& website)
{
    return R"({"file_name": ")" + fileName + R"(", "version": ")" + version + R"(", "website": ")" + website +
           R"(", "notes": [1, 2]})";
}

// Each test gets a fresh loopback server and a temporary folder that holds the program link, the
// settings and the cache. It also gets one unit shared by every box the test opens. The operator's
// questions, messages and browser are replaced by callbacks that record what they receive.
class AboutTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The program's folder holds a link to the built program, so the version and
        // date come from its note and file while downloads stay in the test's folder.
        QDir(dir.path()).mkpath(QStringLiteral("bin"));
        executable = dir.filePath(QStringLiteral("bin/lensorva"));
        ASSERT_TRUE(QFile::link(QStringLiteral(LENSORVA_BINARY_DIR "/lensorva"), executable));
        // The box takes the name tooltip and the version and date of its line from this path.
        options.ExecutablePath = executable;
        options.SettingsFile = dir.filePath(QStringLiteral("config/lensorva/Settings.ini"));
        // Every downloaded file, the record copy included, goes under cache/updates here, never
        // into bin.
        options.CacheFolder = dir.filePath(QStringLiteral("cache"));
        // Tests whose answers must not end by time-out raise this to 60000.
        options.DownloadTimeoutMs = 3000;
        // The update folder is listed at the moment each message appears, so a test can check what
        // was on disk while the operator read it.
        options.ShowMessage = [this](const QString& text) {
            messages << text;
            entriesWhenShown = UpdatesEntries();
        };
        options.OpenUrl = [this](const QUrl& url) { opened << url; };
        // The question is recorded and answered with whatever answer holds at that moment, Yes
        // unless a test changes it.
        options.AskYesNoCancel = [this](const QString& question) {
            questions << question;
            return static_cast<int>(answer);
        };
        // Default settings point the check at this test's server. They give an information page
        // that the web button falls back to, and the key that verifies this fixture's signatures.
        WriteUpdateSettings(QString::fromStdString(server.BaseUrl()), QStringLiteral("https://info.example/"),
                            PublicKeyHex());
    }

    // Rewrites the whole file each time, because opening with WriteOnly truncates it. An empty
    // argument leaves its key present with no value. moreLines is appended verbatim after the key
    // line and must end in its own newline.
    void WriteUpdateSettings(const QString& baseUrl, const QString& infoUrl, const QString& key,
                             const QString& moreLines = QString())
    {
        QDir(dir.path()).mkpath(QStringLiteral("config/lensorva"));
        const std::string text = "[Update]\nBaseURL=" + baseUrl.toStdString() + "\nInfoURL=" + infoUrl.toStdString() +
                                 "\nPublicKey=" + key.toStdString() + "\n" + moreLines.toStdString();
        QFile file(options.SettingsFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.c_str());
    }

    // Every box is built on the fixture's unit, so a later box can see what an earlier box's check
    // stored in unit.Texts.
    std::unique_ptr<TAboutBox> Open() { return std::make_unique<TAboutBox>(unit, options); }

    QString UpdatesPath(const QString& name = QString()) const
    {
        // With no name this is the update folder itself. Otherwise the name is joined with a
        // slash, so UpdatesPath("b.run") ends in cache/updates/b.run.
        return dir.filePath(QStringLiteral("cache/updates")) + (name.isEmpty() ? QString() : u'/' + name);
    }
    // Everything in the update folder, hidden temporary files included.
    QStringList UpdatesEntries() const
    {
        // Entries are sorted by name, which is why expected lists are alphabetical. A folder that
        // does not exist yields an empty list.
        return QDir(UpdatesPath())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    static QString Caption(const TAboutBox& box) { return box.SpeedButton_download->text(); }
    // The box shows this caption while its check runs, so any other caption means the check has
    // reported.
    static bool Checking(const TAboutBox& box) { return Caption(box) == QStringLiteral("Checking for updates..."); }

    // Opens a box and waits until its check has shown a result.
    std::unique_ptr<TAboutBox> OpenAndCheck()
    {
        auto box = Open();
        // A check that never reports fails this expectation, but the box is still returned.
        EXPECT_TRUE(WaitUntil([&] { return !Checking(*box); }));
        return box;
    }

    // Signatures and the key written by SetUp come from the same SigningKey, so Sign's output
    // verifies unless a test alters the bytes, the signature or the key.
    std::string Sign(const std::string& bytes) const { return publisher.Sign(bytes); }
    QString PublicKeyHex() const { return QString::fromStdString(publisher.PublicHex()); }

    // Publishes a build named `name` with its signature.
    void PublishBuild(const std::string& name, const std::string& bytes, const std::string& signature)
    {
        // The record names the build; the build and its signature are served beside the record
        // under that name.
        server.Set(kRecordPath, Record(name, "99.00.00.00", "https://example.org/lensorva"));
        server.Set("/NAS_file_Share/lensorva/" + name, bytes);
        server.Set("/NAS_file_Share/lensorva/" + name + ".sig", signature);
    }

    // Members are destroyed in reverse order of declaration. The unit, whose checks may still be
    // running, therefore goes before the folder and the server.
    HttpTestServer server;
    QTemporaryDir dir;
    QString executable;
    AboutOptions options;
    TAboutUnit unit;
    QStringList messages;
    QStringList entriesWhenShown; // the update folder as the last message came up
    QList<QUrl> opened;
    QStringList questions;
    // Returned to the box as an int through AskYesNoCancel.
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    SigningKey publisher;
};

TEST_F(AboutTest, ShowsNameCaptionIconAndVersionLineOfTheBuiltProgram)
{
    // Empty settings keep the box from checking, so only its fixed content is compared.
    WriteUpdateSettings(QString(), QString(), QString());
    const auto box = Open();
    EXPECT_EQ(box->windowTitle(), QStringLiteral("About lensorva"));
    EXPECT_EQ(box->Label_application_short_name->text(), QStringLiteral("lensorva"));
    // absoluteFilePath does not resolve links, so the tooltip must show the link in bin and not
    // its target.
    EXPECT_EQ(box->Label_application_short_name->toolTip(), QFileInfo(executable).absoluteFilePath());
    // The date separators are matched as any non-digit, so the line is not tied to one separator.
    // The three captures rebuild the date for comparison.
    const QRegularExpression line(QStringLiteral("^Ver: (.*), Released on (\\d{4})\\D(\\d\\d)\\D(\\d\\d)$"));
    const auto match = line.match(box->label_version_UpdateDate->text());
    ASSERT_TRUE(match.hasMatch()) << box->label_version_UpdateDate->text().toStdString();
    EXPECT_EQ(match.captured(1), kLocalVersion);
    // The release date is the modification date that QFileInfo reports for the program's path.
    const QDate written = QFileInfo(executable).lastModified().date();
    EXPECT_EQ(QDate(match.captured(2).toInt(), match.captured(3).toInt(), match.captured(4).toInt()), written);
    EXPECT_EQ(unit.Texts.LocalVersion, kLocalVersion);
    EXPECT_EQ(unit.Texts.UpdateFileName, QStringLiteral("lensorva"));
    EXPECT_FALSE(box->Image1->pixmap().isNull());
    EXPECT_EQ(box->size(), QSize(1008, 248));
    EXPECT_EQ(box->SpeedButton_web->text(), QStringLiteral("More Online information "));
    // A link looks like one.
    EXPECT_TRUE(box->SpeedButton_web->font().underline());
    // The button text takes the palette's link colour, and that colour must differ from the box's
    // ordinary text colour to be seen.
    EXPECT_EQ(box->SpeedButton_web->palette().color(QPalette::ButtonText),
              box->SpeedButton_web->palette().color(QPalette::Link));
    EXPECT_NE(box->SpeedButton_web->palette().color(QPalette::ButtonText), box->palette().color(QPalette::WindowText));
    EXPECT_EQ(box->SpeedButton_web->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(AboutTest, EmptyBaseUrlSaysTheCheckIsNotSetUpWithoutAnyRequest)
{
    WriteUpdateSettings(QString(), QString(), QString());
    const auto box = Open();
    // Not a failure of a check: no check is set up.
    EXPECT_EQ(Caption(*box), QStringLiteral("Update check not set up"));
    EXPECT_EQ(unit.Texts.UpdateStatus, QStringLiteral("Update check not set up"));
    EXPECT_FALSE(box->SpeedButton_download->isEnabled());
    // Events run for 100 ms, so a request sent late would still reach the server before the check
    // below.
    ProcessEventsFor(100);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(unit.RunningChecks(), 0);
    // Nothing is created anywhere: no cache folder, no record copy beside the program.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("cache"))));
    // The bin folder still holds only the link: no record copy was written beside the program.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("bin"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{QStringLiteral("lensorva")});
}

TEST_F(AboutTest, CaptionFollowsTheCharacterComparisonOfVersions)
{
    // The local version is the built program's, e.g. 01.00.00.00.
    const std::string local = kLocalVersion.toStdString();
    const std::string newerPart = local.substr(0, 3) + "99" + local.substr(5);
    const struct {
        std::string online;
        QString caption;
    } cases[] = {
        {local, QStringLiteral("Up-to-date (") + kLocalVersion + QStringLiteral(")")},
        {"00.99.99.99", QStringLiteral("Older 00.99.99.99")},
        {newerPart, QStringLiteral("Newer ") + QString::fromStdString(newerPart)},
        {local.substr(0, 5), QStringLiteral("Older ") + QString::fromStdString(local.substr(0, 5))}, // prefix
        {local + ".1", QStringLiteral("Newer ") + QString::fromStdString(local + ".1")},             // longer
        {"1.5.0.0", QStringLiteral("Newer 1.5.0.0")}, // unpadded: '0' against '1'
        {"", QStringLiteral("Older ")},
    };
    // Each case opens a new box, so the record set just before it is the one that box fetches.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.online);
        server.Set(kRecordPath, Record("lensorva-2.run", c.online, "https://example.org/lensorva"));
        const auto box = OpenAndCheck();
        EXPECT_EQ(Caption(*box), c.caption);
        EXPECT_TRUE(box->SpeedButton_download->isEnabled());
        EXPECT_TRUE(box->LSuccess());
        // The tooltip separates its two lines with CR LF.
        EXPECT_EQ(box->SpeedButton_download->toolTip(), QStringLiteral("Version: ") + QString::fromStdString(c.online) +
                                                            QStringLiteral("\r\navailable online"));
        EXPECT_EQ(box->SpeedButton_web->text(), QStringLiteral("https://example.org/lensorva"));
        // After a successful check the unit holds the record's file name in place of the
        // program's.
        EXPECT_EQ(unit.Texts.UpdateFileName, QStringLiteral("lensorva-2.run"));
    }
}

TEST_F(AboutTest, UnusableRecordsAndAServerThatIsDownShowTheFailure)
{
    // Every case fails the check. The cases are a 404, text that is not JSON, an array instead of
    // an object, and objects that each lack one of file_name, version and website.
    const struct {
        const char* name;
        HttpTestServer::Response response;
    } cases[] = {
        {"missing", {404, "not here", {}, false}},
        {"not json", {200, "<html>", {}, false}},
        {"an array", {200, R"([{"file_name": "a", "version": "1", "website": "w"}])", {}, false}},
        {"no website", {200, R"({"file_name": "a", "version": "1"})", {}, false}},
        {"no file_name", {200, R"({"version": "1", "website": "w"})", {}, false}},
        {"no version", {200, R"({"file_name": "a", "website": "w"})", {}, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.Set(kRecordPath, c.response);
        const auto box = OpenAndCheck();
        EXPECT_EQ(Caption(*box), QStringLiteral("Web site upgrade not available."));
        EXPECT_FALSE(box->SpeedButton_download->isEnabled());
        EXPECT_FALSE(box->LSuccess());
    }
    // A port nobody listens on.
    HttpTestServer* gone = new HttpTestServer;
    const QString goneUrl = QString::fromStdString(gone->BaseUrl());
    delete gone;
    // Only the base URL matters here, because this check fails before any key or information page
    // is used.
    WriteUpdateSettings(goneUrl, QString(), QString());
    const auto box = OpenAndCheck();
    EXPECT_EQ(Caption(*box), QStringLiteral("Web site upgrade not available."));
}

TEST_F(AboutTest, FailedCheckKeepsWhatAnEarlierCheckStored)
{
    server.Set(kRecordPath, Record("lensorva-2.run", "02.00.00.00", "https://example.org/first"));
    // The returned box is destroyed at once; what its check stored stays in the unit.
    OpenAndCheck();
    server.Set(kRecordPath, HttpTestServer::Response{404, "", {}, false});
    const auto box = OpenAndCheck();
    // The failed second check leaves the earlier version in place and changes only the status.
    EXPECT_EQ(unit.Texts.OnlineVersion, QStringLiteral("02.00.00.00"));
    EXPECT_EQ(unit.Texts.UpdateStatus, QStringLiteral("Web site upgrade not available."));
    // The web button opens the website the earlier check stored.
    box->SpeedButton_webClick();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://example.org/first")));
}

TEST_F(AboutTest, WebButtonOpensTheInformationPageBeforeAnySuccessfulCheck)
{
    server.Set(kRecordPath, HttpTestServer::Response{404, "", {}, false});
    // No check has succeeded on this unit, so the click falls back to the InfoURL written in
    // SetUp.
    const auto box = OpenAndCheck();
    box->SpeedButton_webClick();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://info.example/")));
}

TEST_F(AboutTest, RecordIsFetchedWithACacheBusterThatChangesEverySecondAndFollowsRedirects)
{
    // The record path answers with a redirect to another path on the same server, and the check
    // must end up reading the record found there.
    server.Set(kRecordPath, HttpTestServer::Response{302, "", server.BaseUrl() + "moved/index.json", false});
    server.Set("/moved/index.json", Record("b.run", "03.00.00.00", "w"));
    OpenAndCheck();
    // The first request is the record path with a numeric cb query. The request after it is the
    // redirect target.
    const std::vector<std::string> first = server.Requests();
    ASSERT_FALSE(first.empty());
    const std::string firstTarget = first.front();
    const QRegularExpression pattern(QStringLiteral("^/NAS_file_Share/lensorva/index\\.json\\?cb=(\\d+)$"));
    const auto firstMatch = pattern.match(QString::fromStdString(firstTarget));
    ASSERT_TRUE(firstMatch.hasMatch()) << firstTarget;
    EXPECT_EQ(unit.Texts.OnlineVersion, QStringLiteral("03.00.00.00")); // the redirect was followed
    // The copy of the record lands in the private update folder, never beside the program.
    EXPECT_EQ(ReadFile(UpdatesPath(QStringLiteral("index.json")).toStdString()), Record("b.run", "03.00.00.00", "w"));
    EXPECT_EQ(unit.Texts.IndexFilePath, UpdatesPath(QStringLiteral("index.json")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("bin/index.json"))));
    // The update folder is private to the owner: 0700, with nothing for group or others.
    EXPECT_EQ(ModeOf(UpdatesPath()), 0700u);

    // The cache buster changes only from one second to the next, so the test waits for the clock
    // to pass a second boundary before the second check.
    const qint64 firstSecond = QDateTime::currentSecsSinceEpoch();
    ASSERT_TRUE(WaitUntil([&] { return QDateTime::currentSecsSinceEpoch() > firstSecond; }, 3000));
    OpenAndCheck();
    // The second check's first request comes right after every request of the first check, the
    // redirect included.
    const std::string secondTarget = server.Requests()[first.size()];
    const auto secondMatch = pattern.match(QString::fromStdString(secondTarget));
    ASSERT_TRUE(secondMatch.hasMatch()) << secondTarget;
    EXPECT_GT(secondMatch.captured(1).toLongLong(), firstMatch.captured(1).toLongLong());
}

TEST_F(AboutTest, ClosingTheBoxBeforeTheAnswerStoresNothing)
{
    // The final true holds this answer on the server until Release is called.
    server.Set(kRecordPath, HttpTestServer::Response{200, Record("late.run", "09.00.00.00", "w"), {}, true});
    auto box = Open();
    // Waiting for the request makes sure the check is in flight when the box is destroyed.
    ASSERT_TRUE(WaitUntil([&] { return server.CountFor(kRecordPath) == 1; }));
    box.reset();
    server.Release();
    // The check on the unit ends once the held answer is let go, yet the stored texts must stay as
    // they were before.
    ASSERT_TRUE(WaitUntil([&] { return unit.RunningChecks() == 0; }));
    ProcessEventsFor(50);
    EXPECT_TRUE(unit.Texts.OnlineVersion.isEmpty());
    // UpdateFileName still holds the program's own name.
    EXPECT_EQ(unit.Texts.UpdateFileName, QStringLiteral("lensorva"));
}

TEST_F(AboutTest, TwoOpeningsWhileACheckRunsEachGetTheirResult)
{
    server.Set(kRecordPath, HttpTestServer::Response{200, Record("both.run", "05.00.00.00", "w"), {}, true});
    const auto first = Open();
    const auto second = Open();
    // Each box has sent its own request before either gets an answer, so two checks run at once on
    // one unit.
    ASSERT_TRUE(WaitUntil([&] { return server.CountFor(kRecordPath) == 2; }));
    EXPECT_TRUE(Checking(*first));
    EXPECT_TRUE(Checking(*second));
    server.Release();
    // Releasing the held answers must deliver a result to each box, not only to the one opened
    // last.
    ASSERT_TRUE(WaitUntil([&] { return !Checking(*first) && !Checking(*second); }));
    EXPECT_EQ(Caption(*first), QStringLiteral("Newer 05.00.00.00"));
    EXPECT_EQ(Caption(*second), QStringLiteral("Newer 05.00.00.00"));
}

TEST_F(AboutTest, DestroyingTheUnitStopsACheckThatIsStillWaiting)
{
    server.Set(kRecordPath, HttpTestServer::Response{200, "{}", {}, true});
    auto localUnit = std::make_unique<TAboutUnit>();
    // A one-minute time-out means only an abort can end the wait this quickly.
    options.DownloadTimeoutMs = 60000;
    // This box uses its own unit, so the unit can be destroyed while the box lives.
    const auto box = std::make_unique<TAboutBox>(*localUnit, options);
    ASSERT_TRUE(WaitUntil([&] { return server.CountFor(kRecordPath) == 1; }));
    localUnit.reset(); // returns once the download was aborted, long before its time-out
    // The box stays in its checking state because no result reaches it once its unit is gone.
    EXPECT_TRUE(Checking(*box));
}

TEST_F(AboutTest, GoodBuildIsDownloadedIntoThePrivateUpdateFolderAndOpened)
{
    // A small shell script serves as the build; its bytes are compared after the download.
    const std::string build = "#!/bin/sh\necho new build\n";
    PublishBuild("lensorva-9.run", build, Sign(build));
    const auto box = OpenAndCheck();
    // SetUp's answer is Yes, so after the one question the build and its signature are fetched and
    // verified.
    box->SpeedButton_download->click();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0], QStringLiteral("File: lensorva-9.run\r\nVersion: 99.00.00.00\r\ndownload online?"));
    const QString target = UpdatesPath(QStringLiteral("lensorva-9.run"));
    // On failure the recorded messages are printed, to show why nothing was opened.
    ASSERT_EQ(opened.size(), 1) << messages.join(u'\n').toStdString();
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(target));
    EXPECT_EQ(ReadFile(target.toStdString()), build);
    // The build is saved for the owner only, with no execute bit. It is opened through OpenUrl as
    // a file URL.
    EXPECT_EQ(ModeOf(target), 0600u);
    EXPECT_TRUE(messages.isEmpty());
    // No partial or temporary file is left over; hidden names are listed too.
    EXPECT_EQ(UpdatesEntries(), (QStringList{QStringLiteral("index.json"), QStringLiteral("lensorva-9.run")}));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("bin/lensorva-9.run"))));
}

TEST_F(AboutTest, BuildThatDoesNotVerifyIsNotOpened)
{
    const std::string build = "release bytes";
    const std::string good = Sign(build);
    std::string badSignature = good;
    // Flips the lowest bit of the eleventh byte, so the signature keeps its length but no longer
    // matches.
    badSignature[10] ^= 1;
    // In the key column, empty means the publisher's real key and none writes an empty key.
    // Anything else is written as it stands, so abc gives three digits where 64 are needed.
    const struct {
        const char* name;
        std::string served;
        std::string signature;
        QString key;
        QString message;
    } cases[] = {
        {"tampered build", "release bytes!", good, QString(), QStringLiteral("did not verify")},
        {"tampered signature", build, badSignature, QString(), QStringLiteral("did not verify")},
        {"short signature", build, good.substr(0, 63), QString(), QStringLiteral("did not verify")},
        {"no key", build, good, QStringLiteral("none"), QStringLiteral("no publisher key is set")},
        {"malformed key", build, good, QStringLiteral("abc"), QStringLiteral("not 64 hexadecimal digits")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        opened.clear();
        const QString key = c.key.isEmpty() ? PublicKeyHex() : (c.key == QStringLiteral("none") ? QString() : c.key);
        WriteUpdateSettings(QString::fromStdString(server.BaseUrl()), QString(), key);
        PublishBuild("b.run", c.served, c.signature);
        const auto box = OpenAndCheck();
        // The action is run directly, without the button.
        box->Action_check_for_updateExecute();
        EXPECT_TRUE(opened.isEmpty());
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(c.message)) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(QStringLiteral("not opened")));
        // The unverified bytes are gone, not kept under any name, before the operator reads why.
        EXPECT_EQ(entriesWhenShown, QStringList{QStringLiteral("index.json")});
        EXPECT_EQ(UpdatesEntries(), QStringList{QStringLiteral("index.json")});
    }
    // A missing signature file does not verify either.
    messages.clear();
    // The settings are rewritten because the last case left a malformed key.
    WriteUpdateSettings(QString::fromStdString(server.BaseUrl()), QString(), PublicKeyHex());
    PublishBuild("c.run", build, good);
    // The build and a good signature are published, then the signature's path is switched to a
    // 404.
    server.Set("/NAS_file_Share/lensorva/c.run.sig", HttpTestServer::Response{404, "", {}, false});
    const auto box = OpenAndCheck();
    box->Action_check_for_updateExecute();
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("did not verify")));
}

TEST_F(AboutTest, BuildDownloadFailuresAndRefusals)
{
    // The build itself is missing on the server.
    server.Set(kRecordPath, Record("gone.run", "99.00.00.00", "w"));
    auto box = OpenAndCheck();
    box->Action_check_for_updateExecute();
    // A missing build gives this exact text and nothing more.
    EXPECT_EQ(messages, QStringList{QStringLiteral("Error while downloading gone.run")});
    EXPECT_TRUE(opened.isEmpty());
    // The record copy was the only file, even at the moment the error appeared.
    EXPECT_EQ(entriesWhenShown, QStringList{QStringLiteral("index.json")});
    EXPECT_EQ(UpdatesEntries(), QStringList{QStringLiteral("index.json")});

    // No, Cancel and a blank name do nothing at all.
    messages.clear();
    // Counted so the refusals below can be shown to send no request.
    const int requestsBefore = static_cast<int>(server.Requests().size());
    // Both answers go to the same box, and neither downloads anything or shows a message.
    for (const auto no : {QMessageBox::No, QMessageBox::Cancel}) {
        answer = no;
        box->Action_check_for_updateExecute();
    }
    answer = QMessageBox::Yes;
    // A file name made of spaces only.
    server.Set(kRecordPath, Record("   ", "99.00.00.00", "w"));
    box = OpenAndCheck();
    box->Action_check_for_updateExecute();
    EXPECT_TRUE(messages.isEmpty());
    // The new box's record fetch is the one new request; the blank name caused none.
    EXPECT_EQ(static_cast<int>(server.Requests().size()), requestsBefore + 1); // only the record

    // A name that leaves the download folder is refused before anything is fetched.
    server.Set(kRecordPath, Record("../escape.run", "99.00.00.00", "w"));
    box = OpenAndCheck();
    box->Action_check_for_updateExecute();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Error while downloading ../escape.run")});
    // The path a client would reach by resolving the .. segment was never requested.
    EXPECT_EQ(server.CountFor("/NAS_file_Share/escape.run"), 0);
    // Nothing was written into the test folder above the cache either.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("escape.run"))));
}

TEST_F(AboutTest, CancellingTheBuildDownloadKeepsTheOldFileAndReportsNothing)
{
    QDir(dir.path()).mkpath(QStringLiteral("cache/updates"));
    const QString target = UpdatesPath(QStringLiteral("slow.run"));
    // An earlier download of the same name must survive the cancelled one.
    WriteFile(dir, QStringLiteral("cache/updates/slow.run"), "old");
    server.Set(kRecordPath, Record("slow.run", "99.00.00.00", "w"));
    // Held, so the new bytes cannot arrive before Cancel is pressed.
    server.Set("/NAS_file_Share/lensorva/slow.run", HttpTestServer::Response{200, "new", {}, true});
    bool shown = false;
    // Called with the progress dialog shown during the download. Either modality flag counts as
    // modal.
    options.DownloadProgressShown = [&](QProgressDialog& progress) {
        shown = progress.isModal() || progress.windowModality() != Qt::NonModal;
        // The operator presses Cancel once the request is on its way.
        QTimer::singleShot(0, &progress, [this, &progress] {
            WaitUntil([&] { return server.CountFor("/NAS_file_Share/lensorva/slow.run") == 1; });
            // The dialog's first QPushButton child is the one clicked.
            progress.findChild<QPushButton*>()->click();
        });
    };
    const auto box = OpenAndCheck();
    box->Action_check_for_updateExecute();
    // The held answer is let go only after the action returned, once the cancel has been handled.
    server.Release();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(opened.isEmpty());
    // The old content is kept, and the cancellation shows no message and opens nothing.
    EXPECT_EQ(ReadFile(target.toStdString()), "old");
    EXPECT_EQ(UpdatesEntries(), (QStringList{QStringLiteral("index.json"), QStringLiteral("slow.run")}));
}

TEST_F(AboutTest, AnUnverifiedBuildNamedLikeTheProgramNeverTouchesIt)
{
    const std::string script = "#!/bin/sh\necho not ours\n";
    std::string bad = Sign(script);
    // Flips the lowest bit of the first byte.
    bad[0] ^= 1;
    // The build carries the program's own file name, but downloads go to the update folder and
    // never to bin.
    PublishBuild("lensorva", script, bad);
    const auto box = OpenAndCheck();
    box->Action_check_for_updateExecute();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(QFileInfo(executable).isSymLink()); // the program itself is untouched
    EXPECT_EQ(QFileInfo(executable).symLinkTarget(), QStringLiteral(LENSORVA_BINARY_DIR "/lensorva"));
    // The unverified script was removed from the update folder too.
    EXPECT_EQ(UpdatesEntries(), QStringList{QStringLiteral("index.json")});
}

TEST_F(AboutTest, ANameTakenByALinkOrAFolderIsRefusedBeforeAnyDownload)
{
    const std::string build = "bytes";
    // A folder already takes the name of one build.
    QDir(dir.path()).mkpath(QStringLiteral("cache/updates/folder.run"));
    WriteFile(dir, QStringLiteral("victim"), "keep");
    // A symbolic link takes the other name and points at a file outside the update folder.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("victim")), UpdatesPath(QStringLiteral("link.run"))));
    for (const char* name : {"link.run", "folder.run"}) {
        SCOPED_TRACE(name);
        messages.clear();
        PublishBuild(name, build, Sign(build));
        const auto box = OpenAndCheck();
        box->Action_check_for_updateExecute();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Error while downloading ") + QString::fromLatin1(name)));
        // The message says the existing entry was left alone.
        EXPECT_TRUE(messages[0].contains(QStringLiteral("left alone"))) << messages[0].toStdString();
        // Both are refused before the build is requested at all.
        EXPECT_EQ(server.CountFor("/NAS_file_Share/lensorva/" + std::string(name)), 0);
        EXPECT_TRUE(opened.isEmpty());
    }
    // The file the link points at keeps its content.
    EXPECT_EQ(ReadFile(dir.filePath(QStringLiteral("victim")).toStdString()), "keep");
    // Both taken names are still present, sorted among the other entries.
    EXPECT_EQ(UpdatesEntries(),
              (QStringList{QStringLiteral("folder.run"), QStringLiteral("index.json"), QStringLiteral("link.run")}));
}

TEST_F(AboutTest, WebButtonOpensOnlyHttpAndHttpsAddressesOfTheRecord)
{
    // Only http and https addresses from the record are opened. A file URL, a bare path, a
    // javascript address and ftp all fall back to the InfoURL from SetUp.
    const struct {
        const char* website;
        const char* opens;
    } cases[] = {
        {"https://example.org/lensorva", "https://example.org/lensorva"},
        {"http://example.org/", "http://example.org/"},
        {"file:///tmp/lensorva/updates/b.run", "https://info.example/"},
        {"/tmp/b.run", "https://info.example/"},
        {"javascript:alert(1)", "https://info.example/"},
        {"ftp://example.org/b.run", "https://info.example/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.website);
        opened.clear();
        server.Set(kRecordPath, Record("b.run", "02.00.00.00", c.website));
        const auto box = OpenAndCheck();
        box->SpeedButton_webClick();
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened[0], QUrl(QString::fromLatin1(c.opens)));
    }
}

TEST_F(AboutTest, ServerTextIsShownWithHiddenCharactersVisibleAndANameWithALineBreakIsRefused)
{
    // The JSON escapes inside the values become one hidden character each once the record is
    // parsed.
    server.Set(kRecordPath, Record("\\u202egnp.sh", "99.00\\u202e.01", "https://example.org/"));
    auto box = OpenAndCheck();
    // The caption shows that character as an uppercase escape, not as the character itself.
    EXPECT_EQ(Caption(*box), QStringLiteral("Newer 99.00\\u202E.01"));
    EXPECT_EQ(box->SpeedButton_download->toolTip(), QStringLiteral("Version: 99.00\\u202E.01\r\navailable online"));
    // No is answered, so only the question is recorded and nothing is fetched.
    answer = QMessageBox::No;
    box->Action_check_for_updateExecute();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0], QStringLiteral("File: \\u202Egnp.sh\r\nVersion: 99.00\\u202E.01\r\ndownload online?"));

    // A line break would let the server write its own lines into the question.
    answer = QMessageBox::Yes;
    questions.clear();
    // The escaped CR LF becomes a real line break inside the file name after parsing.
    server.Set(kRecordPath, Record("b.run\\r\\nVersion: 01.00.00.00", "99.00.00.00", "w"));
    box = OpenAndCheck();
    box->Action_check_for_updateExecute();
    ASSERT_EQ(questions.size(), 1);
    // The question shows the break escaped, so the server's text after it cannot pass for the real
    // version line that follows.
    EXPECT_EQ(
        questions[0],
        QStringLiteral("File: b.run\\u000D\\u000AVersion: 01.00.00.00\r\nVersion: 99.00.00.00\r\ndownload online?"));
    // The download is refused, and the error message shows the same escaped name.
    EXPECT_EQ(messages, QStringList{QStringLiteral("Error while downloading b.run\\u000D\\u000AVersion: 01.00.00.00")});
    EXPECT_EQ(UpdatesEntries(), QStringList{QStringLiteral("index.json")});
    // The two requests are the two record fetches, one for each box.
    EXPECT_EQ(static_cast<int>(server.Requests().size()), 2); // the two records only
}

TEST_F(AboutTest, OversizedOrEndlessAnswersAreRefused)
{
    // One byte over the limit for a single text member.
    const std::string member(kMaxRecordTextBytes + 1, 'w');
    // Without its refusal, each case would keep the check waiting far longer than the
    // test waits for a result.
    const struct {
        const char* name;
        HttpTestServer::Response record;
        int deadlineMs;
        // Only the oversized member case is false-free: its record arrives whole, so its copy
        // stays.
        bool copied; // the whole record arrived, so its copy is kept
    } cases[] = {
        {"record over 1 MiB",
         {200, Record("b.run", "1", "w") + std::string(kMaxRecordBytes, ' '), {}, false},
         60000,
         false},
        // Refused from its announced length, before its slow bytes would have come.
        {"record announced over 1 MiB",
         {200, Record("b.run", "1", "w"), {}, false, kMaxRecordBytes + 1, 1000},
         60000,
         false},
        {"a member over 4 KiB", {200, Record("b.run", "1", member), {}, false}, 60000, true},
        // One byte now and then never times out by inactivity; the deadline ends it.
        {"record that trickles", {200, Record("b.run", "1", "w"), {}, false, -1, 1000}, 300, false},
    };
    // Each case opens a new box with its own deadline and record.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed first, so the existence check below reflects only this case.
        QFile::remove(UpdatesPath(QStringLiteral("index.json")));
        // The trickling case gets 300 ms; the others get a minute, so only their size can end
        // them.
        options.RecordDeadlineMs = c.deadlineMs;
        server.Set(kRecordPath, c.record);
        const auto box = OpenAndCheck();
        EXPECT_EQ(Caption(*box), QStringLiteral("Web site upgrade not available."));
        // Only the case whose record arrived whole, but with a member too long, keeps its copy.
        EXPECT_EQ(QFileInfo::exists(UpdatesPath(QStringLiteral("index.json"))), c.copied);
    }
}

TEST_F(AboutTest, OversizedBuildsAndSignaturesAreRefusedAsTheyArrive)
{
    const std::string build = "release";
    const std::string signature = Sign(build);
    // The build limit is set through the settings to 1 MiB.
    WriteUpdateSettings(QString::fromStdString(server.BaseUrl()), QString(), PublicKeyHex(),
                        QStringLiteral("MaxBuildMiB=1\n"));
    // A build of (1 << 20) + 1 = 1048577 bytes is one byte over 1 MiB. Each signature case must
    // fail verification: one announces 2^30 bytes, one has 65 bytes, and one arrives too slowly
    // for its 300 ms deadline.
    const struct {
        const char* name;
        HttpTestServer::Response build;
        HttpTestServer::Response signature;
        int deadlineMs;
        QString message;
    } cases[] = {
        {"build over the setting",
         {200, std::string((1 << 20) + 1, 'x'), {}, false},
         {200, signature, {}, false},
         60000,
         QStringLiteral("Error while downloading b.run\r\nThe file is larger than 1 MiB")},
        // Refused from its announced length, long before its slow bytes would have come.
        {"signature announced huge",
         {200, build, {}, false},
         {200, signature, {}, false, 1LL << 30, 1000},
         60000,
         QStringLiteral("did not verify")},
        {"signature longer than 64 bytes",
         {200, build, {}, false},
         {200, signature + "x", {}, false},
         60000,
         QStringLiteral("did not verify")},
        {"signature that trickles",
         {200, build, {}, false},
         {200, signature, {}, false, -1, 1000},
         300,
         QStringLiteral("did not verify")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        // Each case sets its own signature deadline, 300 ms only for the trickling one.
        options.SignatureDeadlineMs = c.deadlineMs;
        server.Set(kRecordPath, Record("b.run", "99.00.00.00", "w"));
        server.Set("/NAS_file_Share/lensorva/b.run", c.build);
        server.Set("/NAS_file_Share/lensorva/b.run.sig", c.signature);
        const auto box = OpenAndCheck();
        box->Action_check_for_updateExecute();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(c.message)) << messages[0].toStdString();
        EXPECT_TRUE(opened.isEmpty());
        // Whether the build or the signature is refused, no bytes are kept beside the record copy.
        EXPECT_EQ(UpdatesEntries(), QStringList{QStringLiteral("index.json")});
    }
}

TEST_F(AboutTest, AnErrorPageIsReadNoFurtherThan64KiB)
{
    // An error page far beyond what the kernel's buffers hold: the server sees its reader go.
    const HttpTestServer::Response endless{404, std::string(32 << 20, 'e'), {}, false};
    // A short error page the box can read to its end, so the server finishes that answer.
    const HttpTestServer::Response small{404, "missing", {}, false};
    const struct {
        const char* name;
        HttpTestServer::Response record;
        HttpTestServer::Response build;
        // How many more answers the server should count as abandoned because the box stopped
        // reading them.
        int abandoned;
        QString message; // empty: the check itself fails
    } cases[] = {
        {"a short error page", small, small, 0, {}},
        {"an endless record error page", endless, small, 1, {}},
        {"an endless build error page",
         {200, Record("b.run", "99.00.00.00", "w"), {}, false},
         endless,
         1,
         QStringLiteral("Error while downloading b.run")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        // Abandoned answers accumulate on the server, so each case counts from its own baseline.
        const int abandonedBefore = server.AbandonedAnswers();
        server.Set(kRecordPath, c.record);
        server.Set("/NAS_file_Share/lensorva/b.run", c.build);
        const auto box = OpenAndCheck();
        if (c.message.isEmpty()) {
            EXPECT_EQ(Caption(*box), QStringLiteral("Web site upgrade not available."));
        } else {
            box->Action_check_for_updateExecute();
            EXPECT_EQ(messages, QStringList{c.message});
        }
        // Each endless page is 32 << 20 = 32 MiB. Only an answer the box stopped reading raises
        // the count.
        EXPECT_TRUE(WaitUntil([&] { return server.AbandonedAnswers() == abandonedBefore + c.abandoned; }))
            << server.AbandonedAnswers() - abandonedBefore;
        // A failed check leaves the update folder empty. A failed build download leaves only the
        // record copy.
        EXPECT_EQ(UpdatesEntries(), c.message.isEmpty() ? QStringList{} : QStringList{QStringLiteral("index.json")});
    }
}

TEST_F(AboutTest, ABuildMustArriveAtTheLeastRateBesidesTheInactivityTimeOut)
{
    // Forty bytes, so the allowed time is the 200 ms base plus 40 / 50 s = 1000 ms.
    const std::string build = std::string(40, 'b');
    // A byte every 100 ms never times out by inactivity; at 50 bytes a second plus 200 ms
    // the deadline of 40 bytes is 1 s, long before the last byte would come.
    options.BuildDeadlineMs = 200;
    options.BuildMinBytesPerSecond = 50;
    PublishBuild("slow.run", build, Sign(build));
    // -1 announces no length, and 100 is the pause in ms between bytes, about 4 s for 40 bytes.
    server.Set("/NAS_file_Share/lensorva/slow.run", HttpTestServer::Response{200, build, {}, false, -1, 100});
    auto box = OpenAndCheck();
    box->Action_check_for_updateExecute();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Error while downloading slow.run")});
    EXPECT_TRUE(opened.isEmpty());
    // The box stopped reading, so the server counts the slow answer as abandoned.
    EXPECT_TRUE(WaitUntil([&] { return server.AbandonedAnswers() == 1; }));
    EXPECT_EQ(UpdatesEntries(), QStringList{QStringLiteral("index.json")});

    // The same build at a byte every 5 ms takes longer than the 200 ms, well within its size's share.
    messages.clear();
    // At 5 ms a byte the 40 bytes take about 200 ms, inside the 1000 ms allowed.
    server.Set("/NAS_file_Share/lensorva/slow.run", HttpTestServer::Response{200, build, {}, false, -1, 5});
    box = OpenAndCheck();
    box->Action_check_for_updateExecute();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    ASSERT_EQ(opened.size(), 1);
    // The file kept is exactly the served build.
    EXPECT_EQ(ReadFile(UpdatesPath(QStringLiteral("slow.run")).toStdString()), build);
}

TEST_F(AboutTest, ClosingTheBoxEndsItsCheckAndItsThread)
{
    // The record trickles for minutes; only closing the box ends its wait.
    server.Set(kRecordPath, HttpTestServer::Response{200, std::string(100000, ' '), {}, false, -1, 100});
    options.DownloadTimeoutMs = 60000;
    // Neither the one-minute inactivity time-out nor the ten-minute record deadline can end the
    // wait during the test.
    options.RecordDeadlineMs = 600000;
    const int before = ThreadCount();
    for (int opening = 1; opening <= 5; ++opening) {
        auto box = Open();
        // Each opening waits for its own request, so the box is closed mid-check.
        ASSERT_TRUE(WaitUntil([&] { return server.CountFor(kRecordPath) == opening; }));
        // The box is closed, then destroyed, before the next one opens.
        box->reject();
        box.reset();
    }
    ASSERT_TRUE(WaitUntil([&] { return unit.RunningChecks() == 0; }));
    // After five boxes, at most one thread more than before may remain.
    EXPECT_TRUE(WaitUntil([&] { return ThreadCount() <= before + 1; }))
        << ThreadCount() << " threads, " << before << " before";
    // All five trickling answers are abandoned by the box.
    EXPECT_TRUE(WaitUntil([&] { return server.AbandonedAnswers() == 5; }));
    EXPECT_TRUE(unit.Texts.OnlineVersion.isEmpty());
}

TEST_F(AboutTest, TheQuestionAndItsMessageOpenAboveTheBoxAndTakeAMouseClick)
{
    // With no callbacks the box shows real message boxes.
    options.AskYesNoCancel = nullptr;
    options.ShowMessage = nullptr;
    server.Set(kRecordPath, Record("gone.run", "99.00.00.00", "w")); // the build itself is missing
    const auto box = OpenAndCheck();
    box->show();
    // The box stays on top, so its dialogs must belong to it to appear above it.
    ASSERT_TRUE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    struct Seen {
        QString text;
        QWidget* parent;
        bool transientForTheBox;
    };
    QList<Seen> seen;
    // Called for each modal widget that appears. It records the message box's text, parent and
    // transient parent, then clicks it.
    const ModalWatcher watcher([&](QWidget& modal) {
        auto* message = qobject_cast<QMessageBox*>(&modal);
        if (!message)
            return; // the box itself
        seen.push_back({message->text(), message->parentWidget(),
                        message->windowHandle() && message->windowHandle()->transientParent() == box->windowHandle()});
        // Yes is taken for the question, Ok for the error message.
        QAbstractButton* button =
            message->button(QMessageBox::Yes) ? message->button(QMessageBox::Yes) : message->button(QMessageBox::Ok);
        ClickThroughWindow(*button);
    });
    box->Action_check_for_updateExecute();
    // The Yes click led to the download, whose failure produced the second message.
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].text, QStringLiteral("File: gone.run\r\nVersion: 99.00.00.00\r\ndownload online?"));
    EXPECT_EQ(seen[1].text, QStringLiteral("Error while downloading gone.run"));
    for (const Seen& one : seen) {
        EXPECT_EQ(one.parent, box.get()) << one.text.toStdString();
        EXPECT_TRUE(one.transientForTheBox) << one.text.toStdString();
    }
    // The click on Yes was taken: the build was asked for.
    EXPECT_EQ(server.CountFor("/NAS_file_Share/lensorva/gone.run"), 1);
}

TEST_F(AboutTest, TheCheckAndItsMessagesReachTheUpdateCategory)
{
    // Records messages logged from here on, grouped by category.
    const CategoryMessages recorded;
    WriteUpdateSettings(QString(), QString(), QString());
    // The box is discarded at once; the two texts it logged remain recorded.
    Open();
    EXPECT_EQ(recorded.Texts(QStringLiteral("lensorva.update")),
              (QStringList{"Checking for updates...", "Update check not set up"}));

    WriteUpdateSettings(QString::fromStdString(server.BaseUrl()), QString(), PublicKeyHex());
    // The served bytes differ from the signed ones, so the build fails verification.
    PublishBuild("b.run", "release bytes!", Sign("release bytes"));
    const auto box = OpenAndCheck();
    // The final caption is logged under the update category as well.
    EXPECT_EQ(recorded.Texts(QStringLiteral("lensorva.update")).last(), Caption(*box));
    box->Action_check_for_updateExecute();
    ASSERT_EQ(messages.size(), 1);
    ASSERT_FALSE(recorded.All().empty());
    // The operator's message is logged at info level as the last record.
    EXPECT_EQ(recorded.All().back().type, QtInfoMsg) << "the operator's message";
    // Logged text uses LF where the message has CR LF. The replace works on a copy, so messages[0]
    // stays unchanged.
    EXPECT_EQ(recorded.All().back().text, QString(messages[0]).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

} // namespace
} // namespace lensorva::test
