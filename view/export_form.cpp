// Saving and copying the shown picture.
#include "app/Unit1.h"

#include "processing/frame_loop.h"
#include "view/image_export.h"
#include "view/view_image.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QTimer>

#include <exception>

namespace lensorva {

namespace {

// The first entry matches all four extensions the others list one by one.
const QStringList kSavePictureFilters = {
    QStringLiteral("All (*.jpg *.bmp *.png *.gif)"),
    QStringLiteral("JPEG Image File (*.jpg)"),
    QStringLiteral("Bitmaps (*.bmp)"),
    QStringLiteral("PNG Portable Network Graphics (*.png)"),
    QStringLiteral("GIF Graphics Interchange Format (*.gif)"),
};

// Only JPEG output uses this quality; the other formats ignore it.
constexpr int kSaveQuality = 95;

} // namespace

QFileDialog& TForm1::SavePictureDialog()
{
    // Made on first use and kept, so that it remembers the folder it was left in.
    if (!SavePictureDialog1) {
        // Parented to the form, so Qt deletes the dialog with it.
        SavePictureDialog1 = new QFileDialog(this);
        SavePictureDialog1->setObjectName(QStringLiteral("SavePictureDialog1"));
        SavePictureDialog1->setAcceptMode(QFileDialog::AcceptSave);
        SavePictureDialog1->setFileMode(QFileDialog::AnyFile);
        SavePictureDialog1->setNameFilters(kSavePictureFilters);
        // The dialog appends this suffix to a typed name without an extension, and SaveImageToFile
        // then picks the format from that extension.
        SavePictureDialog1->setDefaultSuffix(QStringLiteral("bmp"));
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        // Falls back to the home folder when the platform names no pictures folder or that folder
        // does not exist.
        SavePictureDialog1->setDirectory(!pictures.isEmpty() && QDir(pictures).exists() ? pictures : QDir::homePath());
    }
    return *SavePictureDialog1;
}

void TForm1::SaveImage1Click(QObject*)
{
    const QImage& picture = image1->Picture();
    // Returns before pausing, so no pause is left without its resume.
    if (picture.isNull() || picture.size().isEmpty()) {
        AppendRawLog(QStringLiteral("沒有圖片可以儲存"));
        return;
    }
    // The live view pauses while the operator picks a name, and goes on afterwards
    // in every case: chosen, cancelled or failed.
    FFrameLoop->PauseLive();
    try {
        QFileDialog& dialog = SavePictureDialog();
        // When set, the option runs the dialog in place of the modal exec and returns whether it
        // was accepted.
        const bool accepted = FOptions.RunSavePictureDialog ? FOptions.RunSavePictureDialog(dialog)
                                                            : dialog.exec() == QDialog::Accepted;
        const QStringList chosen = dialog.selectedFiles();
        // Both checks are needed: a name can be selected while the dialog was cancelled, and an
        // accepted dialog may return no file.
        if (accepted && !chosen.isEmpty())
            SaveImageToFile(chosen.first(), image1, kSaveQuality);
    } catch (const std::exception& error) {
        ShowMessage(QString::fromUtf8(error.what()));
    } catch (...) {
        // Any other exception is shown as well, so the resume below is still reached.
        ShowMessage(QStringLiteral("Unknown error"));
    }
    // Reached after a save, a cancel or either catch.
    FFrameLoop->ResumeLive();
}

void TForm1::CopyImagetoClipboard1Click(QObject*)
{
    try {
        // Without a view control or a picture this does nothing; an exception becomes a message
        // box.
        CopyImageToClipboard(image1);
    } catch (const std::exception& error) {
        ShowMessage(QString::fromUtf8(error.what()));
    }
}

} // namespace lensorva
