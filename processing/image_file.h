// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <opencv2/core/mat.hpp>

#include <optional>
#include <stdexcept>

namespace lensorva {

// A picture that could not be saved; the message names the file and the cause.
class TImageFileError : public std::runtime_error {
public:
    TImageFileError(const QString& path, const QString& cause);
};

// The file formats pictures and frames are written in.
enum class TImageFormat { Jpeg, Png, Gif, Tiff, Bmp, Webp, Ppm };

// The extension of a file name: from the last dot of its name part to the end, dot
// included, in lower case; empty when the name has no dot.
QString FileExtension(const QString& fileName);

// The snapshot format that a file name asks for: ".jpg", ".png", ".gif" and ".tiff"
// (in any case); everything else, "jpeg", "tif" and no extension included, is a BMP.
TImageFormat SnapshotFormat(const QString& fileName);

// The format a remote "save file" writes for a file name: ".jpg", ".jpeg" and ".jpe" JPEG,
// ".png", ".bmp" and ".dib", ".tif" and ".tiff", ".webp" (lossless), ".ppm" and ".gif"
// (in any case); nullopt for any other extension and for none.
std::optional<TImageFormat> FrameFileFormat(const QString& fileName);

// Encodes an 8-bit BGR image in memory: GIF through EncodeGif, the others through Qt's
// image writers (TIFF and WebP by its image format plug-ins). `quality` (1 to 100) is
// used by JPEG only; BMP is uncompressed 24-bit, TIFF uncompressed, WebP lossless.
// Throws std::exception when the encoder fails or is missing.
QByteArray EncodeImage(const cv::Mat& image, TImageFormat format, int quality);

// A picture's pixels as 8-bit BGR: its own pixels for a 24-bit picture (valid while
// the picture is unchanged), a converted copy for any other format.
cv::Mat PictureAsBgr(const QImage& picture);

// Puts `bytes` under `path` whole or not at all: written beside it and renamed over
// it, so a failure leaves the old file as it was. A target that exists and is not a
// regular file (a folder, a FIFO, a device) is refused without being opened. A new
// file gets the permissions that the process's umask gives. Throws TImageFileError.
void WriteImageFile(const QString& path, const QByteArray& bytes);

// Writes a frame to `path` in the format FrameFileFormat names (JPEG at quality 95).
// Encoded in memory and written as WriteImageFile does. False when nothing was written:
// no format for the extension, a folder that cannot be written, a full disk, a target
// that is not a file. The remote control's "save file" writes frames this way.
bool WriteFrameFile(const cv::Mat& frame, const QString& path);

} // namespace lensorva
