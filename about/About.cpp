// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/About.h"

#include "about/about_unit.h"
#include "about/server_text.h"
#include "about/update_folder.h"
#include "about/version_string.h"
#include "platform/atomic_file.h"
#include "platform/build_size_limit.h"
#include "platform/ini_file.h"
#include "platform/log_categories.h"
#include "platform/program_paths.h"
#include "platform/signature.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QScreen>
#include <QStandardPaths>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace lensorva {

namespace {

// Font families tried in order: the first one installed on the system is used, and the generic
// monospace family is the last fallback.
const QStringList kAboutFontFamilies = {QStringLiteral("Consolas"), QStringLiteral("DejaVu Sans Mono"),
                                        QStringLiteral("Noto Sans Mono CJK TC"), QStringLiteral("monospace")};

// Sizes are in pixels, not points, so FitToScreen shrinks these fonts by its pixel branch,
// flooring each size but keeping it at least 1.
QFont AboutFont(int pixels, bool bold = false)
{
    QFont font;
    font.setFamilies(kAboutFontFamilies);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Makes a centred label at a fixed place in the designed layout; the parent owns the label and
// deletes it with itself, and the object name lets findChild locate it.
QLabel* MakeLabel(QWidget* parent, const char* name, const QRect& place, const QString& text, const QFont& font)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place);
    label->setFont(font);
    // The design's 5-pixel margins are spacing around the label, not padding inside it.
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Auto-raise draws the button flat until the pointer is over it; text-only style keeps an action's
// icon from showing once a default action is set.
QToolButton* MakeFlatButton(QWidget* parent, const char* name, const QRect& place)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(place);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

// On Linux the generic cache location is $XDG_CACHE_HOME (usually ~/.cache), so this gives
// "<cache>/lensorva"; the folder is not created here.
QString DefaultCacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/lensorva");
}

// What a build whose signature is not good is reported as.
QString SignatureProblem(SignatureCheck check, const QString& fileName)
{
    // Only NoKey and BadKey get their own wording; every other result, including a signature that
    // was checked and failed, takes the default message. The "lensorva::TAboutBox" context puts
    // these strings with the class's own tr() texts.
    switch (check) {
    case SignatureCheck::NoKey:
        return QCoreApplication::translate(
                   "lensorva::TAboutBox", "The signature of %1 could not be checked: no publisher key is set "
                                          "(PublicKey in the section Update of Settings.ini). The file was not opened.")
            .arg(fileName);
    case SignatureCheck::BadKey:
        return QCoreApplication::translate(
                   "lensorva::TAboutBox",
                   "The signature of %1 could not be checked: the publisher key "
                   "(PublicKey in the section Update of Settings.ini) is not 64 hexadecimal digits. "
                   "The file was not opened.")
            .arg(fileName);
    default:
        return QCoreApplication::translate("lensorva::TAboutBox",
                                           "The signature of %1 did not verify. The file was not opened.")
            .arg(fileName);
    }
}

} // namespace

// Candidates are tried in the order listed, and the first regular file wins; a folder of that name
// does not count. For example, an executable in /usr/bin gives
// /usr/bin/../share/doc/lensorva/readme.html, returned cleaned as
// /usr/share/doc/lensorva/readme.html.
QString FindReadme(const QString& currentFolder, const QString& executablePath)
{
    const QString executableFolder = QFileInfo(executablePath).absolutePath();
    for (const QString& candidate :
         {QDir(currentFolder).filePath(QStringLiteral("readme.html")),
          QDir(executableFolder).filePath(QStringLiteral("../share/doc/lensorva/readme.html")),
          QDir(executableFolder).filePath(QStringLiteral("readme.html"))})
        if (QFileInfo(candidate).isFile())
            return QDir::cleanPath(QFileInfo(candidate).absoluteFilePath());
    return {};
}

// The widgets must exist before FormCreate fills them and possibly starts the check. The filter on
// the parent lets eventFilter see the main window being hidden.
TAboutBox::TAboutBox(TAboutUnit& unit, const AboutOptions& options, QWidget* parent)
    : QDialog(parent), FUnit(unit), FOptions(options)
{
    CreateComponents();
    FormCreate();
    if (parent)
        parent->installEventFilter(this);
}

// Signals the background check's stop token, so a check still downloading returns without posting
// a result.
TAboutBox::~TAboutBox()
{
    FCheckStop.request_stop();
}

// accept, reject and closing the window all end here, so every way out stops the check before the
// dialog finishes.
void TAboutBox::done(int result)
{
    // Nobody waits for the answer any more: the check's thread ends at once.
    FCheckStop.request_stop();
    QDialog::done(result);
}

// Valid only after FormCreate, which sets FCacheFolder, whether from the options or the default.
QString TAboutBox::UpdateFolder() const
{
    return UpdateFolderIn(FCacheFolder);
}

// A spontaneous hide comes from the window system, such as minimizing, and leaves the box open.
// Requiring isVisible keeps an already closed box from being rejected again.
bool TAboutBox::eventFilter(QObject* watched, QEvent* event)
{
    // The program closing its main window (Exit, a termination signal) also ends the
    // About box, which would otherwise keep the process alive on its own.
    if (watched == parent() && event->type() == QEvent::Hide && !event->spontaneous() && isVisible())
        reject();
    return QDialog::eventFilter(watched, event);
}

// FitToScreen runs before the move, so the centre is taken from the already shrunk rect(). The
// frame is the owner window's frame size minus its client size, because this box's own frame may
// not exist yet.
void TAboutBox::showEvent(QShowEvent* event)
{
    // Centred on the screen, not on the (larger) main window.
    if (const QScreen* screen = this->screen()) {
        // The frame to come is the main window's, which is framed by now.
        QSize frame;
        if (const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr)
            frame = owner->frameGeometry().size() - owner->geometry().size();
        FitToScreen(screen->availableGeometry(), frame);
        move(screen->availableGeometry().center() - rect().center());
    }
    QDialog::showEvent(event);
}

// Runs once per box, since showEvent fires on each show and the sizes would otherwise shrink
// again. Example: a 756-pixel-wide work area with no frame gives scale 756/1008 = 0.75, so x 201
// becomes 150, width 621 becomes 465, font 41 becomes 30, and the box becomes 756 by 186.
void TAboutBox::FitToScreen(QRect workArea, QSize frame)
{
    if (FFitted)
        return;
    FFitted = true;
    const QSize design = size();
    const double scale = std::min({1.0, static_cast<double>(workArea.width() - frame.width()) / design.width(),
                                   static_cast<double>(workArea.height() - frame.height()) / design.height()});
    // A scale of 1 means the design fits. A scale at or below 0 comes from a work area no larger
    // than the frame; the layout is then left as designed.
    if (scale >= 1.0 || scale <= 0.0)
        return;
    const auto scaled = [scale](int length) { return static_cast<int>(std::floor(length * scale)); };
    const auto scaleFont = [&](QWidget* widget) {
        QFont font = widget->font();
        if (font.pixelSize() > 0)
            font.setPixelSize(std::max(1, scaled(font.pixelSize())));
        else
            font.setPointSizeF(font.pointSizeF() * scale);
        widget->setFont(font);
    };
    // Only direct children are moved and resized; all widgets here are direct children of the box.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const QRect place = child->geometry();
        child->setGeometry(scaled(place.x()), scaled(place.y()), scaled(place.width()), scaled(place.height()));
        scaleFont(child);
    }
    // Replaces the fixed 1008 by 248 set in CreateComponents, so the shrunk box cannot be resized
    // back.
    setFixedSize(scaled(design.width()), scaled(design.height()));
}

// Builds the whole layout in absolute pixels; FormCreate fills in the texts afterwards. The white
// and black palette only shows with autoFillBackground, which makes the box paint its background
// itself.
void TAboutBox::CreateComponents()
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(tr("About xxx"));
    setFixedSize(1008, 248);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFont(AboutFont(17));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    colours.setColor(QPalette::WindowText, Qt::black);
    colours.setColor(QPalette::ButtonText, Qt::black);
    setPalette(colours);
    setAutoFillBackground(true);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(12, 12, 96, 96);
    // The icon is scaled to fill 96 by 96 pixels.
    Image1->setScaledContents(true);

    Label_application_short_name = MakeLabel(this, "Label_application_short_name", QRect(201, 12, 621, 48),
                                             QStringLiteral("will  update file name here"), AboutFont(41, true));
    label_version_UpdateDate = MakeLabel(this, "label_version_UpdateDate", QRect(201, 83, 686, 34),
                                         QStringLiteral("label_version_UpdateDate"), AboutFont(24));

    SpeedButton_web = MakeFlatButton(this, "SpeedButton_web", QRect(201, 126, 686, 33));
    SpeedButton_web->setText(tr("More Online information "));
    // It opens a web page: it looks like a link (underlined, in the link colour, a hand).
    QPalette link = SpeedButton_web->palette();
    link.setColor(QPalette::ButtonText, link.color(QPalette::Link));
    SpeedButton_web->setPalette(link);
    QFont linkFont = SpeedButton_web->font();
    linkFont.setUnderline(true);
    SpeedButton_web->setFont(linkFont);
    SpeedButton_web->setCursor(Qt::PointingHandCursor);
    // With the box as the connection context, the connection is dropped when the box is deleted.
    connect(SpeedButton_web, &QToolButton::clicked, this, [this] { SpeedButton_webClick(); });

    // The download button takes its text, tooltip and enabled state from this action, so captions
    // are changed on the action, never on the button.
    Action_check_for_update = new QAction(tr("Check for Update"), this);
    Action_check_for_update->setObjectName(QStringLiteral("Action_check_for_update"));
    connect(Action_check_for_update, &QAction::triggered, this, [this] { Action_check_for_updateExecute(); });
    SpeedButton_download = MakeFlatButton(this, "SpeedButton_download", QRect(12, 192, 317, 44));
    SpeedButton_download->setDefaultAction(Action_check_for_update);

    Copyright = MakeLabel(this, "Copyright", QRect(338, 216, 414, 20), QStringLiteral("(C) 2026 Lensorva developers"),
                          AboutFont(17));
}

// Paths come first because the texts and the update folder depend on them. The settings come next,
// then the labels, and the check starts last.
void TAboutBox::FormCreate()
{
    TAboutTexts& texts = FUnit.Texts;
    FExecutablePath = ProgramFilePath(FOptions.ExecutablePath);
    const QFileInfo executable(FExecutablePath);
    FCacheFolder = FOptions.CacheFolder.isEmpty() ? DefaultCacheFolder() : FOptions.CacheFolder;

    texts.IndexFileName = QStringLiteral("index.json");
    // Never beside the program: that is its install folder. Made only when a check runs.
    texts.IndexFilePath = QDir(UpdateFolder()).filePath(texts.IndexFileName);
    texts.UpdateFileName = executable.fileName();
    texts.AppShortName = AppShortNameOf(FExecutablePath);

    // The maker's endpoints and key are the user's settings, not part of the program.
    const std::optional<IniFile> settings = IniFile::Load(FOptions.SettingsFile);
    const IniFile none;
    const IniFile& ini = settings ? *settings : none;
    const QString baseUrl = ini.ReadString(QStringLiteral("Update"), QStringLiteral("BaseURL"), QString());
    FInfoURL = ini.ReadString(QStringLiteral("Update"), QStringLiteral("InfoURL"), QString());
    FPublicKey = ini.ReadString(QStringLiteral("Update"), QStringLiteral("PublicKey"), QString());
    const int maxBuildMiB =
        ini.ReadInteger(QStringLiteral("Update"), QStringLiteral("MaxBuildMiB"), kDefaultMaxBuildMiB);
    // MiB to bytes: 200 gives 209715200. A setting of 0 or less falls back to the default. The
    // value is widened to qint64 before the shift, so a value such as 4096 does not overflow an
    // int.
    FMaxBuildBytes = qint64(maxBuildMiB > 0 ? maxBuildMiB : kDefaultMaxBuildMiB) << 20;
    texts.UpdateBaseURL = UpdateBaseUrlFor(baseUrl, texts.AppShortName);

    setWindowTitle(tr("About %1").arg(texts.AppShortName));
    Image1->setPixmap(QPixmap(QStringLiteral(":/icons/lensorva-128.png")));
    Label_application_short_name->setToolTip(executable.absoluteFilePath());
    Label_application_short_name->setText(texts.AppShortName);

    // The release date shown is the executable's modification date, in local time.
    const QDate written = executable.lastModified().toLocalTime().date();
    int major = 0, minor = 0, release = 0, build = 0;
    QString digits;
    // Only LocalVersion is used here; the numeric parts are discarded.
    GetFileVersionString(FExecutablePath, major, minor, release, build, digits, texts.LocalVersion);
    label_version_UpdateDate->setText(
        VersionDateLine(texts.LocalVersion, ReleaseDateText(written, LocaleDateSeparator())));

    // The button stays disabled until a result arrives; only SuccessDisplay enables it.
    SetDownloadCaption(tr("Checking for updates..."));
    Action_check_for_update->setEnabled(false);
    // A BaseURL of only spaces counts as none.
    if (baseUrl.trimmed().isEmpty()) {
        // No server configured: nothing to ask the network, and nothing to say about updates.
        FSuccess = false;
        texts.UpdateStatus = tr("Update check not set up");
        SetDownloadCaption(texts.UpdateStatus);
        Action_check_for_update->setEnabled(false);
        return;
    }
    StartUpdateCheck();
}

void TAboutBox::StartUpdateCheck()
{
    const TAboutTexts& texts = FUnit.Texts;
    // The record's address is built from the base URL, the index name and the current local
    // wall-clock time in seconds.
    const QUrl recordUrl(
        RecordUrl(texts.UpdateBaseURL, texts.IndexFileName, LocalWallClockSeconds(QDateTime::currentDateTime())));
    const QString copyPath = texts.IndexFilePath;
    // The record copy is written inside this folder, so it must exist before the thread starts.
    if (!PrepareUpdateFolder(FCacheFolder)) {
        // Nowhere to keep the record copy: the check cannot succeed.
        FailureDisplay();
        return;
    }
    DownloadOptions download;
    download.TimeoutMs = FOptions.DownloadTimeoutMs;
    download.DeadlineMs = FOptions.RecordDeadlineMs;
    download.MaxBytes = kMaxRecordBytes;
    // The result lambda is queued to the receiver's thread, where the QPointer can be read.
    QObject* receiver = FUnit.Receiver();
    // Only the GUI thread looks at the box through this guard.
    QPointer<TAboutBox> box(this);
    // A std::system_error from starting the check is shown as a failed check.
    try {
        // Everything is captured by value, so the worker never touches the box. The lambda is
        // mutable so it can put the stop token into its own copy of the options. FCheckStop keeps
        // the stop source that done and the destructor signal.
        FCheckStop = FUnit.StartCheck([=](std::stop_token stop) mutable {
            download.Stop = stop;
            const auto bytes = DownloadBytes(recordUrl, download);
            // The box was closed: nobody is told anything.
            if (stop.stop_requested())
                return;
            std::optional<UpdateRecord> record;
            // A record is parsed only when the bytes arrived and their copy was written, so bytes
            // that could not be stored still count as a failure.
            if (bytes && MayTakeName(copyPath) && WriteFileAtomically(copyPath, *bytes))
                record = ParseUpdateRecord(*bytes);
            QMetaObject::invokeMethod(
                receiver,
                [box, record] {
                    // The box was closed first: nothing is shown and nothing stored.
                    if (!box)
                        return;
                    if (record)
                        box->SuccessDisplay(*record);
                    else
                        box->FailureDisplay();
                },
                Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        FailureDisplay();
    }
}

void TAboutBox::SetDownloadCaption(const QString& caption)
{
    // Where the update check stands, as the button says it.
    qCDebug(lcUpdate).noquote() << caption;
    Action_check_for_update->setText(caption);
    // The button shows the icon text, which would lose a trailing "..." and any "&".
    Action_check_for_update->setIconText(caption);
}

// The server's file name replaces the local one; Action_check_for_updateExecute checks that name
// before any use.
void TAboutBox::SuccessDisplay(const UpdateRecord& record)
{
    TAboutTexts& texts = FUnit.Texts;
    texts.UpdateFileName = record.FileName;
    texts.OnlineVersion = record.Version;
    // Only a web page is handed to the desktop; any other address counts as none.
    texts.OnlineWebsite = IsWebAddress(record.Website) ? record.Website : QString();
    FSuccess = true;
    // What the server sent is shown with its hidden characters made visible.
    const QString shownVersion = DisplayText(texts.OnlineVersion);
    texts.UpdateStatus = tr("Version: ") + shownVersion + tr("\r\navailable online");
    Action_check_for_update->setToolTip(texts.UpdateStatus);
    SpeedButton_web->setText(DisplayText(texts.OnlineWebsite));
    Action_check_for_update->setEnabled(true);
    // The caption depends on how the local version compares with the online one.
    SetDownloadCaption(DownloadCaption(VersionDifference(texts.LocalVersion, texts.OnlineVersion), shownVersion));
}

// The download button is disabled, so no download can start from a stale result.
void TAboutBox::FailureDisplay()
{
    FSuccess = false;
    FUnit.Texts.UpdateStatus = tr("Web site upgrade not available.");
    SetDownloadCaption(FUnit.Texts.UpdateStatus);
    Action_check_for_update->setEnabled(false);
}

void TAboutBox::OpenUrl(const QUrl& url)
{
    if (FOptions.OpenUrl)
        FOptions.OpenUrl(url);
    else
        QDesktopServices::openUrl(url);
}

// Messages are built with CRLF line ends; the log gets plain LF.
void TAboutBox::ShowMessage(const QString& text)
{
    qCInfo(lcUpdate).noquote() << QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (FOptions.ShowMessage) {
        FOptions.ShowMessage(text);
        return;
    }
    // Parented, so it opens above this box, which stays on top of other windows.
    QMessageBox box(QMessageBox::NoIcon, windowTitle(), text, QMessageBox::Ok, this);
    box.exec();
}

// The order of preference is the server's web page, then InfoURL from the settings, then the local
// user guide; with none of them, the click does nothing.
void TAboutBox::SpeedButton_webClick()
{
    try {
        const QString& website = FUnit.Texts.OnlineWebsite;
        if (IsWebAddress(website)) {
            // Strict mode rejects a malformed address instead of repairing it.
            OpenUrl(QUrl(website, QUrl::StrictMode));
        } else if (!FInfoURL.trimmed().isEmpty()) {
            // fromUserInput adds a scheme to a bare host name.
            OpenUrl(QUrl::fromUserInput(FInfoURL.trimmed()));
        } else if (const QString readme = FindReadme(QDir::currentPath(), FExecutablePath); !readme.isEmpty()) {
            // No information page configured: the user guide is the closest thing.
            OpenUrl(QUrl::fromLocalFile(readme));
        }
    } catch (const std::exception& error) {
        ShowMessage(QString::fromUtf8(error.what()));
    }
}

// A range of 0 to 0 shows a busy bar until the size is known. Auto-close and auto-reset are off,
// so reaching the maximum does not close the dialog before the signature is fetched.
TAboutBox::BuildDownload TAboutBox::DownloadBuild(const QString& buildUrl, QIODevice& target)
{
    QProgressDialog progress(tr("Downloading %1").arg(DisplayText(FUnit.Texts.UpdateFileName)), tr("Cancel"), 0, 0,
                             this);
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    std::stop_source stop;
    connect(&progress, &QProgressDialog::canceled, &progress, [&stop] { stop.request_stop(); });
    // Closed from outside (a termination signal): the same as Cancel.
    connect(&progress, &QDialog::rejected, &progress, [&stop] { stop.request_stop(); });
    progress.show();
    if (FOptions.DownloadProgressShown)
        FOptions.DownloadProgressShown(progress);

    DownloadOptions options;
    options.TimeoutMs = FOptions.DownloadTimeoutMs;
    options.DeadlineMs = FOptions.BuildDeadlineMs;
    options.MinBytesPerSecond = FOptions.BuildMinBytesPerSecond;
    options.MaxBytes = FMaxBuildBytes;
    options.Stop = stop.get_token();
    // Example: a total of 5000000 bytes sets the maximum to 4883 KiB (4882 plus 1), and 2048000
    // bytes received shows 2000. Values are capped at the maximum and at INT_MAX.
    options.Progress = [&progress](qint64 received, qint64 total) {
        // The dialog counts in int; show kibibytes.
        if (total > 0)
            progress.setMaximum(static_cast<int>(std::min<qint64>(total / 1024 + 1, INT_MAX)));
        progress.setValue(static_cast<int>(std::min<qint64>(received / 1024, progress.maximum())));
    };
    BuildDownload result;
    result.build = DownloadFile(QUrl(buildUrl), target, options);
    if (result.build.Ok && !stop.stop_requested()) {
        DownloadOptions signature;
        signature.TimeoutMs = FOptions.DownloadTimeoutMs;
        signature.DeadlineMs = FOptions.SignatureDeadlineMs;
        signature.MaxBytes = kSignatureBytes;
        signature.Stop = stop.get_token();
        // The signature sits beside the build under the same name with ".sig" added. A failed
        // fetch leaves an empty QByteArray.
        result.signature = DownloadBytes(QUrl(buildUrl + QStringLiteral(".sig")), signature).value_or(QByteArray());
    }
    // Read after both downloads, so a cancel during the signature fetch also counts.
    result.cancelled = stop.stop_requested();
    return result;
}

// Runs only after a successful check, since the action is disabled otherwise. Any answer other
// than Yes, including Cancel or closing the question, does nothing.
void TAboutBox::Action_check_for_updateExecute()
{
    try {
        TAboutTexts& texts = FUnit.Texts;
        const QString question = tr("File: ") + DisplayText(texts.UpdateFileName) + tr("\r\nVersion: ") +
                                 DisplayText(texts.OnlineVersion) + tr("\r\ndownload online?");
        // Parented, so the question opens above this box, which stays on top.
        const int answer = FOptions.AskYesNoCancel
                               ? FOptions.AskYesNoCancel(question)
                               : QMessageBox::question(this, windowTitle(), question,
                                                       QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer != QMessageBox::Yes)
            return;
        const QString fileName = texts.UpdateFileName;
        if (fileName.trimmed().isEmpty())
            return;
        const QString failure = tr("Error while downloading ") + DisplayText(fileName);
        // The name comes from the server: one plain file name in our folder, nothing else.
        if (!IsAcceptableBuildName(fileName) || fileName == texts.IndexFileName) {
            ShowMessage(failure);
            return;
        }
        QString problem;
        const std::optional<QString> folder = PrepareUpdateFolder(FCacheFolder, &problem);
        const QString target = folder ? QDir(*folder).filePath(fileName) : QString();
        // MayTakeName is false for an existing link, folder or other non-regular file.
        if (folder && !MayTakeName(target))
            problem = target + tr(": is a link, a folder or another kind of file; it was left alone");
        // The pending download writes to a temporary file in the update folder. Destroying it
        // discards that file, which is why every failure resets it.
        std::unique_ptr<PendingDownload> pending =
            folder && problem.isEmpty() ? PendingDownload::Create(*folder, &problem) : nullptr;
        if (!pending) {
            ShowMessage(failure + QStringLiteral("\r\n") + DisplayText(problem));
            return;
        }

        // The progress dialog runs while the download is in progress, so the box may be gone when
        // DownloadBuild returns; self is checked before any member is used.
        const QPointer<TAboutBox> self(this);
        const BuildDownload download = DownloadBuild(texts.UpdateBaseURL + fileName, pending->File());
        // A download the operator cancelled is no error to report; its file goes with `pending`.
        if (!self || download.cancelled)
            return;
        if (!download.build.Ok) {
            pending.reset(); // gone before the operator reads why
            // The byte limit is shifted back to MiB for the message: 209715200 shows 200.
            ShowMessage(download.build.TooLarge ? failure + tr("\r\nThe file is larger than %1 MiB (MaxBuildMiB in the "
                                                               "section Update of Settings.ini).")
                                                                .arg(FMaxBuildBytes >> 20)
                                                : failure);
            return;
        }
        // Checked under its temporary name: a build that does not verify never gets its own.
        const SignatureCheck check = VerifyDetachedSignature(pending->TemporaryPath(), download.signature, FPublicKey);
        if (check != SignatureCheck::Valid) {
            pending.reset();
            ShowMessage(SignatureProblem(check, DisplayText(fileName)));
            return;
        }
        // Commit gives the verified temporary file its final name in the update folder; it is
        // opened only after that succeeds.
        if (!pending->Commit(fileName, &problem)) {
            pending.reset();
            ShowMessage(failure + QStringLiteral("\r\n") + DisplayText(problem));
            return;
        }
        // The committed build is handed to the desktop opener, or to the OpenUrl hook when one is
        // set.
        OpenUrl(QUrl::fromLocalFile(target));
    } catch (const std::exception& error) {
        ShowMessage(QString::fromUtf8(error.what()));
    }
}

} // namespace lensorva
