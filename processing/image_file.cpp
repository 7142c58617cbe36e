// SPDX-License-Identifier: GPL-3.0-or-later
#include "processing/image_file.h"

#include "platform/atomic_file.h"
#include "processing/gif_encoder.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <system_error>

namespace lensorva {

namespace {

// The standard errno text, for example "No such file or directory" for ENOENT.
QString ErrnoText(int error)
{
    return QString::fromStdString(std::generic_category().message(error));
}

// The permission bits a newly created file gets in this process (the umask applied to 0666).
mode_t NewFileMode()
{
    // Reading the umask through umask() would change it for a moment for every thread.
    std::ifstream status("/proc/self/status");
    // The line reads like "Umask:\t0022". strtoul skips the whitespace and parses octal, so 0666 &
    // ~0022 gives 0644. The same 0644 is returned when the file cannot be read or has no such
    // line.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(0666 & ~std::strtoul(line.c_str() + 6, nullptr, 8));
    return 0644;
}

// Qt's name of a format's writer.
const char* WriterOf(TImageFormat format)
{
    // GIF never reaches a Qt writer because EncodeImage sends it to EncodeGif first. Both GIF and
    // BMP fall through to "bmp".
    switch (format) {
    case TImageFormat::Jpeg:
        return "jpeg";
    case TImageFormat::Png:
        return "png";
    case TImageFormat::Tiff:
        return "tiff";
    case TImageFormat::Webp:
        return "webp";
    case TImageFormat::Ppm:
        return "ppm";
    case TImageFormat::Gif:
    case TImageFormat::Bmp:
        break;
    }
    return "bmp";
}

} // namespace

// Example message: Cannot save "shot.png": not a regular file.
TImageFileError::TImageFileError(const QString& path, const QString& cause)
    : std::runtime_error(QStringLiteral("Cannot save \"%1\": %2").arg(path, cause).toStdString())
{
}

QString FileExtension(const QString& fileName)
{
    // Only the name part counts, so "dir.v2/shot" has no extension, while "shot.PNG" gives ".png".
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot).toLower();
}

TImageFormat SnapshotFormat(const QString& fileName)
{
    const QString extension = FileExtension(fileName);
    // The extension is already lower case, so ".JPG" matches here, but ".jpeg" and ".tif" fall
    // through to BMP.
    if (extension == QLatin1String(".jpg"))
        return TImageFormat::Jpeg;
    if (extension == QLatin1String(".png"))
        return TImageFormat::Png;
    if (extension == QLatin1String(".gif"))
        return TImageFormat::Gif;
    if (extension == QLatin1String(".tiff"))
        return TImageFormat::Tiff;
    return TImageFormat::Bmp;
}

std::optional<TImageFormat> FrameFileFormat(const QString& fileName)
{
    static const struct {
        const char* extension;
        TImageFormat format;
    } known[] = {
        {".jpg", TImageFormat::Jpeg}, {".jpeg", TImageFormat::Jpeg}, {".jpe", TImageFormat::Jpeg},
        {".png", TImageFormat::Png},  {".bmp", TImageFormat::Bmp},   {".dib", TImageFormat::Bmp},
        {".tif", TImageFormat::Tiff}, {".tiff", TImageFormat::Tiff}, {".webp", TImageFormat::Webp},
        {".ppm", TImageFormat::Ppm},  {".gif", TImageFormat::Gif},
    };
    const QString extension = FileExtension(fileName);
    // A linear scan of the table, where the first matching extension decides the format.
    for (const auto& entry : known)
        if (extension == QLatin1String(entry.extension))
            return entry.format;
    return std::nullopt;
}

QByteArray EncodeImage(const cv::Mat& image, TImageFormat format, int quality)
{
    // GIF is sent on before the type check because EncodeGif does its own checks.
    if (format == TImageFormat::Gif)
        return EncodeGif(image);
    if (image.empty() || image.type() != CV_8UC3)
        throw std::runtime_error("not an 8-bit BGR picture");
    // The writers read the picture's own memory; nothing is copied before encoding.
    const QImage picture(image.data, image.cols, image.rows, static_cast<qsizetype>(image.step[0]),
                         QImage::Format_BGR888);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, WriterOf(format));
    // Any quality given for formats other than JPEG and WebP is ignored.
    if (format == TImageFormat::Jpeg)
        writer.setQuality(quality);
    else if (format == TImageFormat::Webp)
        writer.setQuality(100); // lossless
    // The writer's own error text goes into the exception message.
    if (!writer.write(picture))
        throw std::runtime_error(std::string("the ") + WriterOf(format) +
                                 " encoder failed: " + writer.errorString().toStdString());
    return bytes;
}

cv::Mat PictureAsBgr(const QImage& picture)
{
    if (picture.isNull())
        return {};
    // A 24-bit picture is wrapped with its own row stride and no copy. const_cast is needed only
    // because cv::Mat takes a non-const pointer.
    if (picture.format() == QImage::Format_BGR888)
        return cv::Mat(picture.height(), picture.width(), CV_8UC3, const_cast<uchar*>(picture.constBits()),
                       static_cast<size_t>(picture.bytesPerLine()));
    // converted is local, so its pixels are cloned before it goes out of scope.
    const QImage converted = picture.convertToFormat(QImage::Format_BGR888);
    // A null result from a conversion of a non-null picture is treated as running out of memory.
    if (converted.isNull())
        throw std::bad_alloc();
    return cv::Mat(converted.height(), converted.width(), CV_8UC3, const_cast<uchar*>(converted.constBits()),
                   static_cast<size_t>(converted.bytesPerLine()))
        .clone();
}

void WriteImageFile(const QString& path, const QByteArray& bytes)
{
    // The path in the local 8-bit file name encoding, as stat and chmod need it.
    const QByteArray name = QFile::encodeName(path);
    struct stat existing { };
    bool existed = false;
    // stat never opens the file, so a FIFO cannot block us here.
    if (::stat(name.constData(), &existing) == 0) {
        if (!S_ISREG(existing.st_mode))
            throw TImageFileError(path, QStringLiteral("not a regular file"));
        existed = true;
    } else if (errno != ENOENT) {
        throw TImageFileError(path, ErrnoText(errno));
    }
    // Cleared so that a stale errno is not blamed on the writer. If the writer leaves it at 0, a
    // generic cause is used.
    errno = 0;
    if (!WriteFileAtomically(path, bytes)) {
        const int cause = errno;
        throw TImageFileError(path, cause ? ErrnoText(cause) : QStringLiteral("the file could not be written"));
    }
    // The atomic writer makes new files private, as settings should be; a picture
    // gets the permissions any other program's new file would.
    if (!existed)
        ::chmod(name.constData(), NewFileMode());
}

bool WriteFrameFile(const cv::Mat& frame, const QString& path)
{
    const std::optional<TImageFormat> format = FrameFileFormat(path);
    if (!format)
        return false;
    // Every std::exception from encoding or writing becomes false, and the cause is dropped.
    try {
        WriteImageFile(path, EncodeImage(frame, *format, 95));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace lensorva
