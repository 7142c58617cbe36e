// Saving and copying the shown picture, and the window's key-up copy.
#include "view/view_controller.h"

#include "platform/log_sink.h"
#include "processing/shown_frame.h"
#include "view/image_export.h"
#include "view/view_image.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

#include <exception>

namespace lensorva {

namespace {

const char* const kSavePictureFilters[] = {
    QT_TRANSLATE_NOOP("lensorva::ViewController", "All (*.jpg *.bmp *.png *.gif)"),
    QT_TRANSLATE_NOOP("lensorva::ViewController", "JPEG Image File (*.jpg)"),
    QT_TRANSLATE_NOOP("lensorva::ViewController", "Bitmaps (*.bmp)"),
    QT_TRANSLATE_NOOP("lensorva::ViewController", "PNG Portable Network Graphics (*.png)"),
    QT_TRANSLATE_NOOP("lensorva::ViewController", "GIF Graphics Interchange Format (*.gif)"),
};

constexpr int kSaveQuality = 95;

} // namespace

QFileDialog& ViewController::SavePictureDialog()
{
    // Made on first use and kept, so that it remembers the folder it was left in.
    if (!FSavePictureDialog) {
        FSavePictureDialog = new QFileDialog(&FWindow);
        FSavePictureDialog->setObjectName(QStringLiteral("SavePictureDialog1"));
        FSavePictureDialog->setAcceptMode(QFileDialog::AcceptSave);
        FSavePictureDialog->setFileMode(QFileDialog::AnyFile);
        QStringList filters;
        for (const char* filter : kSavePictureFilters)
            filters << tr(filter);
        FSavePictureDialog->setNameFilters(filters);
        FSavePictureDialog->setDefaultSuffix(QStringLiteral("bmp"));
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        FSavePictureDialog->setDirectory(!pictures.isEmpty() && QDir(pictures).exists() ? pictures : QDir::homePath());
    }
    return *FSavePictureDialog;
}

void ViewController::SavePicture()
{
    const QImage& picture = FImage.Picture();
    if (picture.isNull() || picture.size().isEmpty()) {
        FLog.AppendRawLog(QStringLiteral("沒有圖片可以儲存"));
        return;
    }
    // The live view pauses while the operator picks a name, and goes on afterwards
    // in every case: chosen, cancelled or failed.
    FShown.PauseLive();
    try {
        QFileDialog& dialog = SavePictureDialog();
        const bool accepted = FRunSaveDialog ? FRunSaveDialog(dialog) : dialog.exec() == QDialog::Accepted;
        const QStringList chosen = dialog.selectedFiles();
        if (accepted && !chosen.isEmpty())
            SaveImageToFile(chosen.first(), &FImage, kSaveQuality);
    } catch (const std::exception& error) {
        FLog.ShowMessage(QString::fromUtf8(error.what()));
    } catch (...) {
        FLog.ShowMessage(tr("Unknown error"));
    }
    FShown.ResumeLive();
}

void ViewController::CopyPicture()
{
    try {
        CopyImageToClipboard(&FImage);
    } catch (const std::exception& error) {
        FLog.ShowMessage(QString::fromUtf8(error.what()));
    }
}

void ViewController::KeyUp(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_C && (modifiers & Qt::ControlModifier)) {
        FLog.AppendRawLog(QStringLiteral("Ctrl-C"));
        CopyImageToClipboard(&FImage);
    }
}

} // namespace lensorva
