// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/image_codec.h"

#include <QImage>
#include <QImageReader>
#include <turbojpeg.h>

#include <memory>
#include <stdexcept>

namespace lensorva::test {

namespace {

// Reads and writes test pictures apart from the program's own codecs. Qt decodes files or bytes,
// and AsBgr turns the QImage into an 8-bit three-channel OpenCV matrix, empty when decoding
// failed. TurboJPEG encodes BGR matrices as 4:2:0 JPEG.
cv::Mat AsBgr(const QImage& image)
{
    if (image.isNull())
        return {};
    const QImage bgr = image.convertToFormat(QImage::Format_BGR888);
    // The Mat only wraps bgr's pixels with its row stride, so clone copies them before bgr goes
    // out of scope at return.
    return cv::Mat(bgr.height(), bgr.width(), CV_8UC3, const_cast<uchar*>(bgr.constBits()),
                   static_cast<size_t>(bgr.bytesPerLine()))
        .clone();
}

} // namespace

cv::Mat ReadImage(const QString& path)
{
    // By content, not by name: a ".jpeg" that holds a BMP reads as the BMP it is.
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return AsBgr(reader.read());
}

cv::Mat DecodeImage(const QByteArray& bytes)
{
    return AsBgr(QImage::fromData(bytes));
}

cv::Mat DecodeImage(const std::vector<uint8_t>& bytes)
{
    // fromRawData does not copy; the vector only has to outlive the decode, which ends before this
    // returns.
    return DecodeImage(
        QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
}

std::vector<uint8_t> EncodeJpeg(const cv::Mat& bgr, int quality)
{
    if (bgr.empty() || bgr.type() != CV_8UC3)
        throw std::invalid_argument("EncodeJpeg takes 8-bit BGR pictures");
    // The deleter tjDestroy frees the handle on every exit, also when the function throws.
    const std::unique_ptr<void, int (*)(tjhandle)> handle(tjInitCompress(), tjDestroy);
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // Passing step[0] as the pitch reads padded rows correctly; with a null buffer TurboJPEG
    // allocates the output itself, which is copied out and then released with tjFree.
    if (!handle || tjCompress2(handle.get(), bgr.data, bgr.cols, static_cast<int>(bgr.step[0]), bgr.rows, TJPF_BGR,
                               &jpeg, &size, TJSAMP_420, quality, 0) != 0)
        throw std::runtime_error("TurboJPEG could not encode the picture");
    std::vector<uint8_t> bytes(jpeg, jpeg + size);
    tjFree(jpeg);
    return bytes;
}

} // namespace lensorva::test
