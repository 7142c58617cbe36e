// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "record/recording_session.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QUrl;
class QWidget;

namespace lensorva {

class FolderNotice;
class ICaptureStream;
class ILogSink;

// What one start asks for beyond the settings ([Recording] of Settings.ini).
struct RecordingChoice {
    QString path;                     // empty: a new name in the settings' folder
    std::optional<RecordCodec> codec; // none: the settings' codec
    std::optional<QString> source;    // "camera" or "view"; none: the settings' source
};

// How a start, a stop or a look at the recording went: `error` says why it did not
// ("not capturing", "already recording", "not recording", "codec copy needs an MJPG
// format", "cannot record to <path>: <reason>"), else the recording's path, format
// and how far it came.
struct RecordingOutcome {
    QString error;
    QString path;
    RecordingFormat format;
    RecordingStats stats;
};

struct RecordingOptions {
    std::function<ICaptureStream*()> stream;  // the running capture's stream; null when stopped
    std::function<FrameTap*()> shown;         // the pictures as the window shows them (the "view" source)
    std::function<QString()> settingsFile;    // Settings.ini
    std::function<void(const QUrl&)> openUrl; // "Open Folder"; empty: the desktop's opener
    QString defaultFolder;                    // empty: $XDG_VIDEOS_DIR/Lensorva
};

// Recording: Device > "Record Video" (Ctrl+R) and the socket's commands start and stop
// it; while it runs the status bar shows a red mark, the time and the file's size, and
// after it a notice names the file with "Open Folder". It ends by itself, cleanly,
// when the capture stops (unplugged, another format or camera) or a write fails.
class RecordingController : public QObject {
    Q_OBJECT
public:
    RecordingController(ILogSink& log, QStatusBar& statusBar, QMenu& deviceMenu, RecordingOptions options,
                        QObject* parent = nullptr);
    ~RecordingController() override;

    RecordingOutcome Start(const RecordingChoice& choice);
    RecordingOutcome Stop();
    bool Recording() const { return FSession != nullptr; }
    // The running recording; nullopt while none runs.
    std::optional<RecordingOutcome> Status() const;
    // Why the last recording stopped by itself, when a write failed ("cannot write <path>:
    // <reason>"); empty otherwise, and once another starts.
    QString LastFailure() const { return FLastFailure; }

    // The capture is about to stop (or its stream to go): the recording ends first, for `why`.
    void EndForCapture(const QString& why);

    QAction* RecordAction() const { return FAction; }

private:
    // The menu item: starts, or stops what runs; says what went wrong.
    void Toggle();
    // The status bar's mark, and a recording that ended by itself.
    void Refresh();
    // Ends the recording; `why` for the log ("stopped", "the camera is gone", ...).
    RecordingOutcome Finish(const QString& why);
    void ShowNotice(const QString& path);
    QString FolderOfSettings() const;

    ILogSink& FLog;
    QStatusBar& FStatusBar;
    RecordingOptions FOptions;
    std::unique_ptr<RecordingSession> FSession;
    QElapsedTimer FElapsed;
    QTimer FRefresh;
    QAction* FAction = nullptr;
    QPointer<QLabel> FMark;         // while recording
    QPointer<FolderNotice> FNotice; // after a recording
    QString FLastFailure;
};

} // namespace lensorva
