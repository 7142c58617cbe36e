// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/jpeg_decoder.h"

#include <turbojpeg.h>

#include <climits>
#include <cstring>

namespace lensorva {

namespace {

// More than any camera sends; a damaged header must not make us allocate gigabytes.
constexpr long long kMaxPixels = 1LL << 27;

// The size in the frame header (start of frame), by walking the segments before the
// scan. The library's header call may answer with the size of the last picture it
// read when a damaged frame ends early, so its answer is checked against this.
std::optional<cv::Size> FrameHeaderSize(const uint8_t* data, size_t bytes)
{
    if (bytes < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return std::nullopt;
    size_t at = 2;
    while (at + 4 <= bytes) {
        if (data[at] != 0xFF)
            return std::nullopt;
        const uint8_t marker = data[at + 1];
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        const size_t length = static_cast<size_t>(data[at + 2]) << 8 | data[at + 3];
        if (length < 2)
            return std::nullopt;
        const bool startOfFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            if (length < 7 || at + 9 > bytes)
                return std::nullopt;
            const int height = data[at + 5] << 8 | data[at + 6];
            const int width = data[at + 7] << 8 | data[at + 8];
            return cv::Size(width, height);
        }
        if (marker == 0xDA) // the scan came first: no frame header
            return std::nullopt;
        at += 2 + length;
    }
    return std::nullopt;
}

} // namespace

JpegDecoder::JpegDecoder() : FHandle(tjInitDecompress()) { }

JpegDecoder::~JpegDecoder()
{
    if (FHandle)
        tjDestroy(FHandle);
}

std::optional<cv::Size> JpegDecoder::Size(const uint8_t* data, size_t bytes, int denominator)
{
    if (!FHandle || !data || bytes == 0 || bytes > ULONG_MAX)
        return std::nullopt;
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (tjDecompressHeader3(FHandle, data, static_cast<unsigned long>(bytes), &width, &height, &subsampling,
                            &colourspace) != 0)
        return std::nullopt;
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > kMaxPixels ||
        FrameHeaderSize(data, bytes) != cv::Size(width, height))
        return std::nullopt;
    const tjscalingfactor factor{1, denominator};
    return cv::Size(TJSCALED(width, factor), TJSCALED(height, factor));
}

bool JpegDecoder::Decode(const uint8_t* data, size_t bytes, cv::Mat& target, bool upsideDown, bool fast)
{
    if (!FHandle || target.empty() || target.dims != 2 || (target.type() != CV_8UC3 && target.type() != CV_8UC4))
        return false;
    const int format = target.channels() == 4 ? TJPF_BGRX : TJPF_BGR;
    // The library picks the scaling factor whose result fits the target's size. The
    // first warning ends the decode: the frame is damaged, and the rest of it is not
    // worth the time.
    const int result = tjDecompress2(FHandle, data, static_cast<unsigned long>(bytes), target.data, target.cols,
                                     static_cast<int>(target.step[0]), target.rows, format,
                                     TJFLAG_STOPONWARNING | (upsideDown ? TJFLAG_BOTTOMUP : 0) |
                                         (fast ? TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE : 0));
    return Succeeded(result);
}

bool JpegDecoder::DecodeWholeCmyk(const uint8_t* data, size_t bytes, cv::Mat& bgr)
{
    if (!FHandle || !data || bytes == 0 || bytes > ULONG_MAX)
        return false;
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (tjDecompressHeader3(FHandle, data, static_cast<unsigned long>(bytes), &width, &height, &subsampling,
                            &colourspace) != 0 ||
        (colourspace != TJCS_CMYK && colourspace != TJCS_YCCK) || width <= 0 || height <= 0 ||
        static_cast<long long>(width) * height > kMaxPixels)
        return false;
    FCmykScratch.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    const int result = tjDecompress2(FHandle, data, static_cast<unsigned long>(bytes), FCmykScratch.data(), width,
                                     width * 4, height, TJPF_CMYK, TJFLAG_STOPONWARNING);
    if (!Succeeded(result))
        return false;
    bgr.create(height, width, CV_8UC3);
    // The library hands over the inks as Adobe's encoders store them, inverted.
    const uint8_t* ink = FCmykScratch.data();
    for (int y = 0; y < height; ++y) {
        auto* pixel = bgr.ptr<uint8_t>(y);
        for (int x = 0; x < width; ++x, ink += 4, pixel += 3) {
            const int black = ink[3];
            pixel[0] = static_cast<uint8_t>(black * ink[2] / 255);
            pixel[1] = static_cast<uint8_t>(black * ink[1] / 255);
            pixel[2] = static_cast<uint8_t>(black * ink[0] / 255);
        }
    }
    return true;
}

bool JpegDecoder::Succeeded(int result) const
{
    if (result == 0)
        return true;
    // With the decode stopped at the first warning, a warning about bytes before the
    // end marker means every part of the picture before it was read without fault.
    return tjGetErrorCode(FHandle) == TJERR_WARNING &&
           std::strstr(tjGetErrorStr2(FHandle), "extraneous bytes before marker 0xd9") != nullptr;
}

} // namespace lensorva
