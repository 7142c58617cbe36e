#pragma once

#include "about/update_record.h"
#include "app/form_options.h"

#include <QDialog>

class QAction;
class QLabel;
class QToolButton;

namespace lensorva {

class TAboutUnit;

// The About window: icon, short name, version and date, a web link and the update
// button. Each opening starts an update check on a background thread.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    TAboutBox(TAboutUnit& unit, const TForm1Options& options, QWidget* parent = nullptr);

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

    // The folder that receives the record copy and builds.
    QString UpdateFolder() const { return FUpdateFolder; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateComponents();
    void FormCreate();
    void StartUpdateCheck();
    void SetDownloadCaption(const QString& caption);
    void OpenUrl(const QUrl& url);
    void ShowMessage(const QString& text);
    // Downloads a build with a modal progress dialog; false when it failed or was cancelled.
    bool DownloadBuild(const QUrl& url, const QString& fileName, bool& cancelled);

    TAboutUnit& FUnit;
    TForm1Options FOptions;
    QString FExecutablePath;
    QString FUpdateFolder;
    QString FInfoURL;
    QString FPublicKey;
    bool FSuccess = false;
};

// The folder for downloads: the executable's when its user may write there, else
// the cache folder (created when missing).
QString UpdateFolderFor(const QString& executableFolder, const QString& cacheFolder);

// The user guide to open: "readme.html" of the current folder, else the installed
// copy (<executable folder>/../share/doc/lensorva/readme.html), else the one beside
// the executable; empty when there is none.
QString FindReadme(const QString& currentFolder, const QString& executablePath);

} // namespace lensorva
