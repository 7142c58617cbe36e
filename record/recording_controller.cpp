// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/recording_controller.h"

#include "platform/capture_stream.h"
#include "platform/ini_file.h"
#include "platform/log_sink.h"
#include "platform/reported_errors.h"
#include "view/folder_notice.h"
#include "view/snapshot_name.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QUrl>

namespace lensorva {

namespace {

// The status bar mark is updated twice a second while recording.
constexpr int kRefreshMs = 500;

// Hours are neither padded nor wrapped. For example, 3725000 ms gives "1:02:05".
QString Elapsed(qint64 milliseconds)
{
    const qint64 seconds = milliseconds / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Decimal megabytes with one decimal. For example, 12345678 bytes gives "12.3 MB".
QString Megabytes(uint64_t bytes)
{
    return QStringLiteral("%1 MB").arg(static_cast<double>(bytes) / 1e6, 0, 'f', 1);
}

QString Summary(const RecordingOutcome& outcome)
{
    return QStringLiteral("%1 (%2 frames, %3 dropped, %4 s, %5 bytes)")
        .arg(outcome.path)
        .arg(outcome.stats.frames)
        .arg(outcome.stats.dropped)
        .arg(outcome.stats.durationSeconds, 0, 'f', 3)
        .arg(outcome.stats.bytes);
}

} // namespace

RecordingController::RecordingController(ILogSink& log, QStatusBar& statusBar, QMenu& deviceMenu,
                                         RecordingOptions options, QObject* parent)
    : QObject(parent), FLog(log), FStatusBar(statusBar), FOptions(std::move(options))
{
    // The menu owns the action.
    FAction = new QAction(tr("Record Video"), &deviceMenu);
    FAction->setObjectName(QStringLiteral("RecordVideo1"));
    FAction->setCheckable(true);
    FAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    // Before the menu's last separator and "Exit".
    const QList<QAction*> items = deviceMenu.actions();
    // The second item from the end, which is the separator before "Exit". With fewer than two
    // items, the action is appended.
    QAction* before = items.size() >= 2 ? items[items.size() - 2] : nullptr;
    deviceMenu.insertAction(before, FAction);
    // Both handlers run through RunReportingErrors.
    connect(FAction, &QAction::triggered, this, [this] { RunReportingErrors(FLog, [this] { Toggle(); }); });
    FRefresh.setInterval(kRefreshMs);
    connect(&FRefresh, &QTimer::timeout, this, [this] { RunReportingErrors(FLog, [this] { Refresh(); }); });
}

RecordingController::~RecordingController()
{
    // The window goes (its capture normally stopped first): finish the file, tell nobody.
    if (FSession)
        FSession->Stop();
}

// The configured default folder, or a "Lensorva" folder under the user's videos. The settings
// file's Recording/Folder overrides either, when the file loads.
QString RecordingController::FolderOfSettings() const
{
    QString folder = FOptions.defaultFolder;
    if (folder.isEmpty())
        folder = QDir(VideosFolder()).filePath(QStringLiteral("Lensorva"));
    if (!FOptions.settingsFile)
        return folder;
    const std::optional<IniFile> settings = IniFile::Load(FOptions.settingsFile());
    if (!settings)
        return folder;
    return settings->ReadString(QStringLiteral("Recording"), QStringLiteral("Folder"), folder);
}

// Checked in order: a capture with a tap, then no recording already running, then the source. A
// choice's source and codec override the settings.
RecordingOutcome RecordingController::Start(const RecordingChoice& choice)
{
    RecordingOutcome outcome;
    ICaptureStream* stream = FOptions.stream ? FOptions.stream() : nullptr;
    FrameTap* tap = stream ? stream->Tap() : nullptr;
    if (!tap) {
        outcome.error = QStringLiteral("not capturing");
        return outcome;
    }
    if (FSession) {
        outcome.error = QStringLiteral("already recording");
        return outcome;
    }
    std::optional<IniFile> settings;
    if (FOptions.settingsFile)
        settings = IniFile::Load(FOptions.settingsFile());
    // A setting from the Recording section, lower-cased, with its fallback when there is no
    // settings file.
    const auto setting = [&settings](const char* key, const char* fallback) {
        const QString text = QString::fromLatin1(fallback);
        return settings ? settings->ReadString(QStringLiteral("Recording"), QString::fromLatin1(key), text).toLower()
                        : text;
    };
    const QString source = choice.source.value_or(setting("Source", "camera"));
    RecordingRequest request;
    request.path = choice.path.toStdString();
    request.folder = FolderOfSettings().toStdString();
    request.codec = choice.codec;
    if (!request.codec)
        request.codec = RecordCodecOfName(setting("Codec", "auto").toStdString());
    // A copy codec for the view is refused only when the choice asked for it. One that came from
    // the settings is silently replaced by H.264.
    if (source == QLatin1String("view")) {
        // What the window shows is always encoded; it holds no camera's JPEG bytes.
        if (request.codec == RecordCodec::Copy && choice.codec) {
            outcome.error = QStringLiteral("codec copy needs an MJPG format");
            return outcome;
        }
        request.codec = RecordCodec::H264;
        tap = FOptions.shown ? FOptions.shown() : nullptr;
        if (!tap) {
            outcome.error = QStringLiteral("not capturing");
            return outcome;
        }
    } else if (source != QLatin1String("camera")) {
        outcome.error = QStringLiteral("record_source must be camera, view");
        return outcome;
    }
    // 30 fps when the stream does not report a rate.
    request.fps = stream->FrameRate().value_or(30.0);
    // The session's callback only posts Refresh to this object's event loop, whatever thread it is
    // called from.
    RecordingSession::Started started = RecordingSession::Start(*tap, request, [this] {
        QMetaObject::invokeMethod(
            this, [this] { RunReportingErrors(FLog, [this] { Refresh(); }); }, Qt::QueuedConnection);
    });
    if (!started.session) {
        outcome.error = QString::fromStdString(started.error);
        FLog.AddLog(QStringLiteral("Recording not started: ") + outcome.error);
        return outcome;
    }
    FSession = std::move(started.session);
    FLastFailure.clear();
    outcome.path = QString::fromStdString(FSession->Path());
    outcome.format = FSession->Format();
    FElapsed.start();
    FLog.AddLog(QStringLiteral("Recording started: %1 (%2, %3x%4, %5 fps)")
                    .arg(outcome.path, QString::fromStdString(RecordCodecName(outcome.format.codec)))
                    .arg(outcome.format.width)
                    .arg(outcome.format.height)
                    .arg(outcome.format.fps));
    if (FNotice)
        FNotice->hide();
    // The mark is made once and then hidden between recordings.
    if (!FMark) {
        FMark = new QLabel(&FStatusBar);
        FMark->setObjectName(QStringLiteral("RecordingMark"));
        FStatusBar.addPermanentWidget(FMark);
    }
    FMark->show();
    FAction->setChecked(true);
    FRefresh.start();
    // Called at once, so the mark has text before the timer's first tick.
    Refresh();
    return outcome;
}

std::optional<RecordingOutcome> RecordingController::Status() const
{
    if (!FSession)
        return std::nullopt;
    return RecordingOutcome{QString(), QString::fromStdString(FSession->Path()), FSession->Format(), FSession->Stats()};
}

RecordingOutcome RecordingController::Stop()
{
    if (!FSession) {
        RecordingOutcome outcome;
        outcome.error = QStringLiteral("not recording");
        return outcome;
    }
    return Finish(QStringLiteral("stopped"));
}

void RecordingController::EndForCapture(const QString& why)
{
    if (FSession)
        Finish(why);
}

// Needs a session. Stats are read after Stop, so they include the last bytes and frames. The
// notice is shown even after a failure, since the frames up to it are kept.
RecordingOutcome RecordingController::Finish(const QString& why)
{
    const std::string failure = FSession->Stop();
    RecordingOutcome outcome{QString(), QString::fromStdString(FSession->Path()), FSession->Format(),
                             FSession->Stats()};
    FSession.reset();
    FRefresh.stop();
    if (FMark)
        FMark->hide();
    FAction->setChecked(false);
    if (!failure.empty()) {
        FLastFailure = QStringLiteral("cannot write %1: %2").arg(outcome.path, QString::fromStdString(failure));
        const QString line = QStringLiteral("Recording stopped: ") + FLastFailure;
        FLog.AddLog(line + QStringLiteral(" (%1 frames kept)").arg(outcome.stats.frames));
        FLog.ShowMessage(line);
    } else {
        FLog.AddLog(QStringLiteral("Recording ended (%1): ").arg(why) + Summary(outcome));
    }
    ShowNotice(outcome.path);
    return outcome;
}

void RecordingController::Refresh()
{
    if (!FSession)
        return;
    // A write failure takes precedence over the stream's reason for ending.
    if (FSession->Ended()) {
        if (!FSession->Failure().empty()) {
            Finish(QStringLiteral("a write failed"));
            return;
        }
        // The recording may see its stream end before the capture says why.
        ICaptureStream* stream = FOptions.stream ? FOptions.stream() : nullptr;
        const std::optional<StreamEnd> end = stream ? stream->EndReason() : std::nullopt;
        Finish(end && end->cameraGone ? QStringLiteral("the camera is gone") : QStringLiteral("the stream ended"));
        return;
    }
    const RecordingStats stats = FSession->Stats();
    if (FMark)
        FMark->setText(QStringLiteral("<span style=\"color:#d00000\">\u25CF</span> %1 %2")
                           .arg(Elapsed(FElapsed.elapsed()), Megabytes(stats.bytes)));
}

void RecordingController::ShowNotice(const QString& path)
{
    // Made on first use; it shows the file's name and opens its folder.
    if (!FNotice)
        FNotice = new FolderNotice(FStatusBar, QStringLiteral("Recording"), FOptions.openUrl, 0);
    FNotice->Show(tr("Recorded %1").arg(QFileInfo(path).fileName()), QFileInfo(path).absolutePath());
}

void RecordingController::Toggle()
{
    // The checkable action has already flipped itself, so its state is set again from whether a
    // session now runs.
    const RecordingOutcome outcome = FSession ? Stop() : Start({});
    FAction->setChecked(FSession != nullptr);
    // A missing capture gets a translated hint; any other error is shown as it is.
    if (outcome.error == QLatin1String("not capturing"))
        FLog.ShowMessage(tr("Start capture first"));
    else if (!outcome.error.isEmpty())
        FLog.ShowMessage(outcome.error);
}

} // namespace lensorva
