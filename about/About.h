// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "about/about_options.h"
#include "about/update_record.h"
#include "platform/http_download.h"

#include <QDialog>

#include <stop_token>

class QAction;
class QIODevice;
class QLabel;
class QToolButton;

namespace lensorva {

class TAboutUnit;

// The About window: icon, short name, version and date, a web link and the update
// button. Each opening starts an update check on a background thread.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    TAboutBox(TAboutUnit& unit, const AboutOptions& options, QWidget* parent = nullptr);
    ~TAboutBox() override;

    QLabel* Image1 = nullptr;
    QLabel* Label_application_short_name = nullptr;
    QLabel* label_version_UpdateDate = nullptr;
    QToolButton* SpeedButton_web = nullptr;
    QToolButton* SpeedButton_download = nullptr;
    QLabel* Copyright = nullptr;
    QAction* Action_check_for_update = nullptr;

    void SpeedButton_webClick();
    void Action_check_for_updateExecute();

    // The two ends of a check (GUI thread).
    void SuccessDisplay(const UpdateRecord& record);
    void FailureDisplay();
    bool LSuccess() const { return FSuccess; }

    // The private folder that receives the record copy and builds.
    QString UpdateFolder() const;

    // Closing the box also ends its update check.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateComponents();
    // Shrinks the designed layout, fonts included, to a screen too small for it (a
    // large scale factor): the whole box and its buttons stay on the screen.
    void FitToScreen(QRect workArea, QSize frame);
    void FormCreate();
    void StartUpdateCheck();
    void SetDownloadCaption(const QString& caption);
    void OpenUrl(const QUrl& url);
    void ShowMessage(const QString& text);
    struct BuildDownload {
        DownloadResult build;
        QByteArray signature; // empty when it could not be fetched
        bool cancelled = false;
    };
    // Downloads a build into `target`, then its signature, under a modal progress dialog.
    BuildDownload DownloadBuild(const QString& buildUrl, QIODevice& target);

    TAboutUnit& FUnit;
    AboutOptions FOptions;
    QString FExecutablePath;
    QString FCacheFolder;
    QString FInfoURL;
    QString FPublicKey;
    qint64 FMaxBuildBytes = 0;
    bool FSuccess = false;
    bool FFitted = false;
    std::stop_source FCheckStop;
};

// The user guide to open: "readme.html" of the current folder, else the installed
// copy (<executable folder>/../share/doc/lensorva/readme.html), else the one beside
// the executable; empty when there is none.
QString FindReadme(const QString& currentFolder, const QString& executablePath);

} // namespace lensorva
