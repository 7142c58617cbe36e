// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/image_export.h"

#include "processing/image_file.h"
#include "view/view_image.h"

#include <QClipboard>
#include <QGuiApplication>
#include <opencv2/core.hpp>

namespace lensorva {

bool SaveImageToFile(const QString& FileName, QObject* Image, int Quality)
{
    // Null for a null pointer or anything that is not a TViewImage; then nothing is written and
    // false is returned.
    const auto* view = qobject_cast<const TViewImage*>(Image);
    if (!view)
        return false;
    const QImage& picture = view->Picture();
    // A view without a picture throws, unlike a non-view, which only returns false.
    if (picture.isNull())
        throw TImageFileError(FileName, QStringLiteral("there is no picture"));
    QByteArray bytes;
    // The whole file is encoded in memory first, so a failed encoding writes nothing; OpenCV and
    // other errors become TImageFileError naming the file.
    try {
        bytes = EncodeImage(PictureAsBgr(picture), SnapshotFormat(FileName), Quality);
    } catch (const cv::Exception& error) {
        throw TImageFileError(FileName, QString::fromStdString(error.err));
    } catch (const std::exception& error) {
        throw TImageFileError(FileName, QString::fromUtf8(error.what()));
    }
    // Writing begins only when all the bytes are ready.
    WriteImageFile(FileName, bytes);
    return true;
}

void CopyImageToClipboard(QObject* Image)
{
    const auto* view = qobject_cast<const TViewImage*>(Image);
    // Without a view control or a picture this returns quietly.
    if (!view || view->Picture().isNull())
        return;
    // Pictures are shared copy-on-write: the next frame detaches the view's picture
    // instead of changing what the clipboard holds.
    QGuiApplication::clipboard()->setImage(view->Picture());
}

} // namespace lensorva
