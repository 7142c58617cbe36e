// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/frame_decoder.h"

#include "platform/jpeg_decoder.h"
#include "platform/serial_colour.h"

#include <cstring>
#include <opencv2/imgproc.hpp>

namespace lensorva {

namespace {

enum class Layout { Unknown, Jpeg, Packed, SemiPlanar, Planar };

struct FormatInfo {
    Layout layout = Layout::Unknown;
    int matType = CV_8UC1;
    int toBgr = -1;  // cv::COLOR_*; -1: a plain copy
    int toBgrx = -1; // the same into 32 bits
};

FormatInfo InfoOf(PixelFormat format)
{
    switch (format) {
    case PixelFormat::Mjpg:
    case PixelFormat::Jpeg:
        return {Layout::Jpeg};
    case PixelFormat::Yuyv:
        return {Layout::Packed, CV_8UC2, cv::COLOR_YUV2BGR_YUYV, cv::COLOR_YUV2BGRA_YUYV};
    case PixelFormat::Uyvy:
        return {Layout::Packed, CV_8UC2, cv::COLOR_YUV2BGR_UYVY, cv::COLOR_YUV2BGRA_UYVY};
    case PixelFormat::Yvyu:
        return {Layout::Packed, CV_8UC2, cv::COLOR_YUV2BGR_YVYU, cv::COLOR_YUV2BGRA_YVYU};
    case PixelFormat::Grey:
        return {Layout::Packed, CV_8UC1, cv::COLOR_GRAY2BGR, cv::COLOR_GRAY2BGRA};
    case PixelFormat::Rgb24:
        return {Layout::Packed, CV_8UC3, cv::COLOR_RGB2BGR, cv::COLOR_RGB2BGRA};
    case PixelFormat::Bgr24:
        return {Layout::Packed, CV_8UC3, -1, cv::COLOR_BGR2BGRA};
    case PixelFormat::Nv12:
        return {Layout::SemiPlanar, CV_8UC1, cv::COLOR_YUV2BGR_NV12, cv::COLOR_YUV2BGRA_NV12};
    case PixelFormat::Nv21:
        return {Layout::SemiPlanar, CV_8UC1, cv::COLOR_YUV2BGR_NV21, cv::COLOR_YUV2BGRA_NV21};
    case PixelFormat::Yuv420:
        return {Layout::Planar, CV_8UC1, cv::COLOR_YUV2BGR_I420, cv::COLOR_YUV2BGRA_I420};
    case PixelFormat::Yvu420:
        return {Layout::Planar, CV_8UC1, cv::COLOR_YUV2BGR_YV12, cv::COLOR_YUV2BGRA_YV12};
    case PixelFormat::Other:
        break;
    }
    return {};
}

// Leaves `bgr` an 8-bit BGR Mat of `size` whose memory nobody else shares.
void Prepare(cv::Mat& bgr, cv::Size size)
{
    if (bgr.u && bgr.u->refcount > 1)
        bgr.release();
    bgr.create(size, CV_8UC3);
}

bool ValidTarget(const cv::Mat& target)
{
    return !target.empty() && target.dims == 2 && (target.type() == CV_8UC3 || target.type() == CV_8UC4);
}

// Converts with `code` into `target`'s own memory (a target of the right size and
// type is never reallocated); -1 copies.
void ConvertInto(const cv::Mat& source, cv::Mat& target, int code)
{
    if (code < 0)
        source.copyTo(target);
    else
        cv::cvtColor(source, target, code);
}

// The same for a source whose rows convert one by one, on this thread.
void ConvertRowsInto(const cv::Mat& source, cv::Mat& target, int code)
{
    if (code < 0)
        source.copyTo(target);
    else
        ConvertRowsHere(source, target, code);
}

} // namespace

bool CanConvertToBgr(PixelFormat format)
{
    return InfoOf(format).layout != Layout::Unknown;
}

size_t RawFrameBytes(PixelFormat format, size_t bytesPerLine, int height)
{
    switch (InfoOf(format).layout) {
    case Layout::Packed:
        return bytesPerLine * static_cast<size_t>(height);
    case Layout::SemiPlanar:
    case Layout::Planar:
        return bytesPerLine * static_cast<size_t>(height) * 3 / 2;
    default:
        return 0;
    }
}

FrameDecoder::FrameDecoder() : FJpeg(std::make_unique<JpegDecoder>()) { }

FrameDecoder::~FrameDecoder() = default;

bool FrameDecoder::Convert(const RawFrame& frame, cv::Mat& bgr)
{
    const auto size = DecodedSize(frame, 1);
    if (!size)
        return false;
    Prepare(bgr, *size);
    return DecodeInto(frame, bgr, 1, false);
}

std::optional<cv::Size> FrameDecoder::DecodedSize(const RawFrame& frame, int denominator)
{
    const FormatInfo info = InfoOf(frame.format);
    if (info.layout == Layout::Unknown || !frame.data || frame.width <= 0 || frame.height <= 0)
        return std::nullopt;
    if (info.layout != Layout::Jpeg)
        return cv::Size(frame.width, frame.height);
    if (frame.bytesUsed == 0)
        return std::nullopt;
    return FJpeg->Size(frame.data, frame.bytesUsed, denominator);
}

bool FrameDecoder::DecodeInto(const RawFrame& frame, cv::Mat& target, int denominator, bool upsideDown)
{
    if (!ValidTarget(target) || DecodedSize(frame, denominator) != target.size())
        return false;
    try {
        bool decoded = false;
        if (InfoOf(frame.format).layout == Layout::Jpeg) {
            if (frame.data == FFallbackData && frame.bytesUsed == FFallbackBytes)
                return DecodeJpegFallback(frame, target) && (!upsideDown || (cv::flip(target, target, 0), true));
            // A picture decoded smaller is only looked at, never saved: exactness
            // matters less there than speed.
            if (FJpeg->Decode(frame.data, frame.bytesUsed, target, upsideDown, denominator > 1))
                return true;
            // A damaged frame stays damaged; only a whole CMYK picture, which TurboJPEG
            // cannot bring to BGR by itself, is decoded in its own colours and converted.
            if (denominator != 1 || !ReadByFallback(frame))
                return false;
            decoded = DecodeJpegFallback(frame, target);
        } else {
            decoded = DecodeRaw(frame, target);
        }
        if (decoded && upsideDown)
            cv::flip(target, target, 0);
        return decoded;
    } catch (const cv::Exception&) {
        return false;
    }
}

bool FrameDecoder::ReadByFallback(const RawFrame& frame)
{
    if (frame.data == FFallbackData && frame.bytesUsed == FFallbackBytes && !FFallback.empty())
        return true;
    FFallbackData = nullptr;
    FFallbackBytes = 0;
    if (!FJpeg->DecodeWholeCmyk(frame.data, frame.bytesUsed, FFallback)) {
        FFallback.release();
        return false;
    }
    FFallbackData = frame.data;
    FFallbackBytes = frame.bytesUsed;
    return true;
}

bool FrameDecoder::DecodeJpegFallback(const RawFrame& frame, cv::Mat& target)
{
    // Used once per frame: the same memory may hold another frame next time.
    FFallbackData = nullptr;
    FFallbackBytes = 0;
    if (FFallback.size() != target.size() || frame.bytesUsed == 0)
        return false;
    ConvertRowsInto(FFallback, target, target.channels() == 4 ? cv::COLOR_BGR2BGRA : -1);
    return true;
}

bool FrameDecoder::DecodeRaw(const RawFrame& frame, cv::Mat& target)
{
    const FormatInfo info = InfoOf(frame.format);
    const int code = target.channels() == 4 ? info.toBgrx : info.toBgr;
    const int elementSize = CV_ELEM_SIZE(info.matType);
    if (frame.bytesPerLine < static_cast<size_t>(frame.width) * elementSize ||
        frame.bytesUsed < RawFrameBytes(frame.format, frame.bytesPerLine, frame.height))
        return false;
    auto* data = const_cast<uint8_t*>(frame.data);
    const cv::Size size(frame.width, frame.height);
    switch (info.layout) {
    case Layout::Packed: {
        const cv::Mat raw(size, info.matType, data, frame.bytesPerLine);
        ConvertRowsInto(raw, target, code);
        return true;
    }
    case Layout::SemiPlanar: {
        if (frame.width % 2 || frame.height % 2)
            return false;
        // Luma and interleaved chroma share one stride: read in place.
        const cv::Mat raw(frame.height * 3 / 2, frame.width, CV_8UC1, data, frame.bytesPerLine);
        ConvertInto(raw, target, code);
        return true;
    }
    case Layout::Planar: {
        if (frame.width % 2 || frame.height % 2)
            return false;
        const size_t stride = frame.bytesPerLine;
        if (stride == static_cast<size_t>(frame.width)) {
            const cv::Mat inPlace(frame.height * 3 / 2, frame.width, CV_8UC1, data);
            ConvertInto(inPlace, target, code);
            return true;
        }
        // Padded rows: the conversion expects two chroma rows per luma row of the
        // packed layout, so pack the three planes first.
        FScratch.create(frame.height * 3 / 2, frame.width, CV_8UC1);
        uint8_t* out = FScratch.data;
        const uint8_t* in = data;
        for (int row = 0; row < frame.height; ++row, in += stride, out += frame.width)
            std::memcpy(out, in, static_cast<size_t>(frame.width));
        const size_t chromaStride = stride / 2;
        const auto chromaWidth = static_cast<size_t>(frame.width / 2);
        for (int row = 0; row < frame.height; ++row, in += chromaStride, out += chromaWidth)
            std::memcpy(out, in, chromaWidth); // both chroma planes, one after the other
        ConvertInto(FScratch, target, code);
        return true;
    }
    default:
        return false;
    }
}

} // namespace lensorva
