// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/snapshot_controller.h"

#include "platform/log_sink.h"
#include "processing/shown_frame.h"
#include "view/folder_notice.h"
#include "view/image_export.h"
#include "view/snapshot_name.h"
#include "view/view_image.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QStatusBar>

#include <exception>

namespace lensorva {

namespace {

// Their order sets the order of the dialog's filter list, so kProposedFilter must keep pointing at
// the PNG entry when one is added or moved; each entry is translated in the context
// "lensorva::SnapshotController" when the dialog is made.
const char* const kSavePictureFilters[] = {
    QT_TRANSLATE_NOOP("lensorva::SnapshotController", "All (*.png *.jpg *.bmp *.gif *.tiff)"),
    QT_TRANSLATE_NOOP("lensorva::SnapshotController", "JPEG Image File (*.jpg)"),
    QT_TRANSLATE_NOOP("lensorva::SnapshotController", "Bitmaps (*.bmp)"),
    QT_TRANSLATE_NOOP("lensorva::SnapshotController", "PNG Portable Network Graphics (*.png)"),
    QT_TRANSLATE_NOOP("lensorva::SnapshotController", "GIF Graphics Interchange Format (*.gif)"),
    QT_TRANSLATE_NOOP("lensorva::SnapshotController", "TIFF Image File (*.tiff)"),
};
// The proposed name is a PNG: its filter is the one chosen at first.
constexpr int kProposedFilter = 3;

// Handed to SaveImageToFile as its quality argument for every save, from the dialog or from Save
// Image Now.
constexpr int kSaveQuality = 95;
// How long a notice stays in the status bar.
constexpr int kNoticeMs = 8000;

} // namespace

SnapshotController::SnapshotController(QWidget& window, TViewImage& image, IShownFrame& shown, ILogSink& log,
                                       QStatusBar& statusBar, SnapshotOptions options)
    : QObject(&window), FWindow(window), FImage(image), FShown(shown), FLog(log), FOptions(std::move(options))
{
    setObjectName(QStringLiteral("SnapshotController"));
    // The notice gets the OpenUrl option as given; when it is empty the notice opens folders
    // itself.
    FNotice = new FolderNotice(statusBar, QStringLiteral("Snapshot"), FOptions.OpenUrl, kNoticeMs);
}

SnapshotController::~SnapshotController() = default;

void SnapshotController::AddItems(QMenu& menu, QAction* before)
{
    auto* now = new QAction(tr("Save Image Now"), &menu);
    now->setObjectName(QStringLiteral("SaveImageNow1"));
    now->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    now->setStatusTip(tr("Saves the picture into the snapshot folder without asking for a name"));
    // The action is owned by the menu; a null or unknown `before` appends it at the end.
    menu.insertAction(before, now);
    connect(now, &QAction::triggered, this, [this] { SaveImageNow(); });
}

QString SnapshotController::Folder() const
{
    // A non-empty PicturesFolder option wins over the user's pictures folder; either way the
    // result is that folder's "Lensorva" subfolder.
    return SnapshotFolder(FOptions.PicturesFolder.isEmpty() ? PicturesFolder() : FOptions.PicturesFolder);
}

QString SnapshotController::NoticeText() const
{
    return FNotice->Text();
}

QFileDialog& SnapshotController::Dialog()
{
    // Made on first use and kept, so that it remembers the folder and filter it was left in.
    if (!FDialog) {
        FDialog = new QFileDialog(&FWindow);
        FDialog->setObjectName(QStringLiteral("SavePictureDialog1"));
        FDialog->setAcceptMode(QFileDialog::AcceptSave);
        FDialog->setFileMode(QFileDialog::AnyFile);
        QStringList filters;
        for (const char* filter : kSavePictureFilters)
            filters << tr(filter);
        FDialog->setNameFilters(filters);
        // Selecting by text rather than by index, so the filter list must contain the entry at
        // kProposedFilter.
        FDialog->selectNameFilter(filters[kProposedFilter]);
        // The extension comes from the filter the operator chose (WithFilterExtension).
        FDialog->setDefaultSuffix(QString());
        // Only set when the dialog is made; later calls reopen it wherever the operator last left
        // it.
        FDialog->setDirectory(Folder());
    }
    return *FDialog;
}

bool SnapshotController::HavePicture()
{
    const QImage& picture = FImage.Picture();
    // Both callers return here before pausing the live view or making any folder.
    if (picture.isNull() || picture.size().isEmpty()) {
        FLog.AppendRawLog(QStringLiteral("沒有圖片可以儲存"));
        return false;
    }
    return true;
}

void SnapshotController::SaveImage()
{
    // No picture: the live view is never paused, so there is nothing to resume.
    if (!HavePicture())
        return;
    // The live view pauses while the operator picks a name, and goes on afterwards
    // in every case: chosen, cancelled or failed.
    FShown.PauseLive();
    try {
        // The folder is made when it is first offered, so that the dialog can open in it.
        QDir().mkpath(Folder());
        QFileDialog& dialog = Dialog();
        dialog.selectFile(
            SnapshotFileName(FOptions.CameraName ? FOptions.CameraName() : QString(), QDateTime::currentDateTime()));
        // The RunSaveDialog option replaces the modal exec.
        const bool accepted =
            FOptions.RunSaveDialog ? FOptions.RunSaveDialog(dialog) : dialog.exec() == QDialog::Accepted;
        // Read even after a cancel, but only used when the dialog was accepted.
        const QStringList chosen = dialog.selectedFiles();
        if (accepted && !chosen.isEmpty())
            Save(WithFilterExtension(chosen.first(), dialog.selectedNameFilter()));
    } catch (const std::exception& error) {
        FLog.ShowMessage(QString::fromUtf8(error.what()));
    } catch (...) {
        FLog.ShowMessage(tr("Unknown error"));
    }
    // After both catch blocks, so every outcome of the dialog and the save resumes the live view.
    FShown.ResumeLive();
}

void SnapshotController::SaveImageNow()
{
    if (!HavePicture())
        return;
    try {
        const QString folder = Folder();
        // Unlike SaveImage, a failure here stops before any file is written.
        if (!QDir().mkpath(folder)) {
            FLog.ShowMessage(tr("Cannot make the folder %1").arg(folder));
            return;
        }
        const QString name =
            SnapshotFileName(FOptions.CameraName ? FOptions.CameraName() : QString(), QDateTime::currentDateTime());
        // Two saves within one second keep both pictures.
        QString path = QDir(folder).filePath(name);
        // SnapshotFileName always ends in ".png", which chopped(4) removes: "X.png" taken gives "X
        // (2).png", then "X (3).png", until a free name is found.
        for (int copy = 2; QFileInfo::exists(path); ++copy)
            path = QDir(folder).filePath(name.chopped(4) + QStringLiteral(" (%1).png").arg(copy));
        Save(path);
    } catch (const std::exception& error) {
        FLog.ShowMessage(QString::fromUtf8(error.what()));
    }
}

void SnapshotController::Save(const QString& fileName)
{
    // If this throws, no notice is shown and the caller's catch reports the error.
    SaveImageToFile(fileName, &FImage, kSaveQuality);
    // The notice shows the path with the home folder as "~" and gets the file's folder for Open
    // Folder.
    FNotice->Show(tr("Saved %1").arg(ShortPath(fileName, QDir::homePath())), QFileInfo(fileName).absolutePath());
}

void SnapshotController::PictureCopied(QSize size)
{
    // No folder is passed, unlike after a save.
    FNotice->Show(tr("Copied %1x%2 picture").arg(size.width()).arg(size.height()), QString());
}

} // namespace lensorva
