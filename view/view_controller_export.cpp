// SPDX-License-Identifier: GPL-3.0-or-later
// Copying the shown picture, and the window's key-up copy.
#include "view/view_controller.h"

#include "platform/log_sink.h"
#include "view/image_export.h"
#include "view/view_image.h"

#include <exception>

namespace lensorva {

void ViewController::Copy()
{
    // The picture is copied first; the signal then carries the size of a non-null picture only.
    CopyImageToClipboard(&FImage);
    if (const QImage& picture = FImage.Picture(); !picture.isNull())
        emit PictureCopied(picture.size());
}

void ViewController::CopyPicture()
{
    try {
        // Exceptions from the copy become a message; KeyUp calls Copy without this handler.
        Copy();
    } catch (const std::exception& error) {
        FLog.ShowMessage(QString::fromUtf8(error.what()));
    }
}

void ViewController::KeyUp(int key, Qt::KeyboardModifiers modifiers)
{
    // Only the Control bit is tested, so Ctrl+Shift+C copies as well.
    if (key == Qt::Key_C && (modifiers & Qt::ControlModifier)) {
        FLog.AppendRawLog(QStringLiteral("Ctrl-C"));
        Copy();
    }
}

} // namespace lensorva
