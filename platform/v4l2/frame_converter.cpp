/*
 * Converts raw V4L2 capture buffers into 8-bit BGR OpenCV images. infoOf maps each supported
 * fourcc to a layout, a Mat element type and an OpenCV conversion code, and CanConvertToBgr,
 * RawFrameBytes and Convert all answer from that one table. Convert picks its path by layout. JPEG
 * frames are decoded, and packed and semi-planar frames are viewed in place and converted. Planar
 * frames with padded rows are first repacked into a scratch buffer that the converter keeps
 * between calls. The output Mat is reused from call to call unless another Mat shares its memory.
 */
#include "platform/v4l2/frame_converter.h"

#include <cstring>
#include <linux/videodev2.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace lensorva::v4l2 {

namespace {

// The layout decides both the expected buffer size and the conversion path; Unknown marks an
// unsupported code.
enum class Layout { Unknown, Jpeg, Packed, SemiPlanar, Planar };

struct FormatInfo {
    Layout layout = Layout::Unknown;
    int matType = CV_8UC1;
    int code = -1; // cv::COLOR_*; -1: a plain copy
};

// Semi-planar and planar entries use a single-channel type because the whole buffer is viewed as
// one grey image of height*3/2 rows, which is what the YUV 4:2:0 conversions take.
FormatInfo infoOf(uint32_t fourcc)
{
    switch (fourcc) {
    case V4L2_PIX_FMT_MJPEG:
    case V4L2_PIX_FMT_JPEG:
        return {Layout::Jpeg};
    case V4L2_PIX_FMT_YUYV:
        return {Layout::Packed, CV_8UC2, cv::COLOR_YUV2BGR_YUYV};
    case V4L2_PIX_FMT_UYVY:
        return {Layout::Packed, CV_8UC2, cv::COLOR_YUV2BGR_UYVY};
    case V4L2_PIX_FMT_YVYU:
        return {Layout::Packed, CV_8UC2, cv::COLOR_YUV2BGR_YVYU};
    case V4L2_PIX_FMT_GREY:
        return {Layout::Packed, CV_8UC1, cv::COLOR_GRAY2BGR};
    case V4L2_PIX_FMT_RGB24:
        return {Layout::Packed, CV_8UC3, cv::COLOR_RGB2BGR};
    case V4L2_PIX_FMT_BGR24:
        return {Layout::Packed, CV_8UC3, -1};
    case V4L2_PIX_FMT_NV12:
        return {Layout::SemiPlanar, CV_8UC1, cv::COLOR_YUV2BGR_NV12};
    case V4L2_PIX_FMT_NV21:
        return {Layout::SemiPlanar, CV_8UC1, cv::COLOR_YUV2BGR_NV21};
    case V4L2_PIX_FMT_YUV420:
        return {Layout::Planar, CV_8UC1, cv::COLOR_YUV2BGR_I420};
    case V4L2_PIX_FMT_YVU420:
        return {Layout::Planar, CV_8UC1, cv::COLOR_YUV2BGR_YV12};
    default:
        return {};
    }
}

// Leaves `bgr` an 8-bit BGR Mat of `size` whose memory nobody else shares.
void prepare(cv::Mat& bgr, cv::Size size)
{
    // If another Mat still shares the buffer, create could keep that memory when size and type
    // already match and overwrite what the other holder sees; releasing first forces a fresh
    // allocation.
    if (bgr.u && bgr.u->refcount > 1)
        bgr.release();
    bgr.create(size, CV_8UC3);
}

} // namespace

bool CanConvertToBgr(uint32_t fourcc)
{
    return infoOf(fourcc).layout != Layout::Unknown;
}

size_t RawFrameBytes(uint32_t fourcc, size_t bytesPerLine, int height)
{
    switch (infoOf(fourcc).layout) {
    case Layout::Packed:
        // Example: YUYV at 640x480 with 1280 bytes per line needs 1280*480 = 614400 bytes.
        return bytesPerLine * static_cast<size_t>(height);
    case Layout::SemiPlanar:
    case Layout::Planar:
        // Example: NV12 at 640x480 with 640 bytes per line needs 640*480*3/2 = 460800 bytes, the
        // luma plane plus half as much chroma.
        return bytesPerLine * static_cast<size_t>(height) * 3 / 2;
    default:
        // JPEG also lands here because its size varies per frame; Convert checks bytesUsed for it
        // separately.
        return 0;
    }
}

bool FrameConverter::Convert(const RawFrame& frame, cv::Mat& bgr)
{
    const FormatInfo info = infoOf(frame.fourcc);
    if (info.layout == Layout::Unknown || !frame.data || frame.width <= 0 || frame.height <= 0)
        return false;
    try {
        if (info.layout == Layout::Jpeg) {
            if (frame.bytesUsed == 0)
                return false;
            // The decoder reads the driver's buffer in place and writes into `bgr`'s memory.
            const cv::Mat encoded(1, static_cast<int>(frame.bytesUsed), CV_8UC1, const_cast<uint8_t*>(frame.data));
            // imdecode writes into bgr's memory, so for the same reason as in prepare that memory
            // must not be shared with another Mat.
            if (bgr.u && bgr.u->refcount > 1)
                bgr.release();
            cv::imdecode(encoded, cv::IMREAD_COLOR, &bgr);
            // A frame that fails to decode leaves an empty result and gives false.
            return !bgr.empty() && bgr.type() == CV_8UC3;
        }
        const int elementSize = CV_ELEM_SIZE(info.matType);
        // A stride shorter than one row of pixels, or a buffer shorter than the layout needs,
        // would make the in-place views read past the driver's data; for example, YUYV at 640 wide
        // needs at least 1280 bytes per line.
        if (frame.bytesPerLine < static_cast<size_t>(frame.width) * elementSize ||
            frame.bytesUsed < RawFrameBytes(frame.fourcc, frame.bytesPerLine, frame.height))
            return false;
        auto* data = const_cast<uint8_t*>(frame.data);
        const cv::Size size(frame.width, frame.height);
        switch (info.layout) {
        case Layout::Packed: {
            const cv::Mat raw(size, info.matType, data, frame.bytesPerLine);
            prepare(bgr, size);
            // BGR24 is already in the wanted byte order, marked by code -1, so it is only copied,
            // with any row padding dropped.
            if (info.code < 0)
                raw.copyTo(bgr);
            else
                cv::cvtColor(raw, bgr, info.code);
            return true;
        }
        case Layout::SemiPlanar: {
            // 4:2:0 chroma covers 2x2 pixel blocks, and the OpenCV conversion requires even
            // dimensions for it.
            if (frame.width % 2 || frame.height % 2)
                return false;
            // Luma and interleaved chroma share one stride: read in place.
            const cv::Mat raw(frame.height * 3 / 2, frame.width, CV_8UC1, data, frame.bytesPerLine);
            prepare(bgr, size);
            cv::cvtColor(raw, bgr, info.code);
            return true;
        }
        case Layout::Planar: {
            if (frame.width % 2 || frame.height % 2)
                return false;
            const size_t stride = frame.bytesPerLine;
            const cv::Mat* source = nullptr;
            cv::Mat inPlace;
            // With no padding the three planes already lie back to back as the conversion expects,
            // so the buffer is viewed in place without copying.
            if (stride == static_cast<size_t>(frame.width)) {
                inPlace = cv::Mat(frame.height * 3 / 2, frame.width, CV_8UC1, data);
                source = &inPlace;
            } else {
                // Padded rows: the conversion expects two chroma rows per luma row
                // of the packed layout, so pack the three planes first.
                scratch_.create(frame.height * 3 / 2, frame.width, CV_8UC1);
                uint8_t* out = scratch_.data;
                const uint8_t* in = data;
                for (int row = 0; row < frame.height; ++row, in += stride, out += frame.width)
                    std::memcpy(out, in, static_cast<size_t>(frame.width));
                // Each chroma row is half the luma width and is read at half the luma stride; both
                // chroma planes together take height such rows. Example: 640x480 with stride 768
                // copies 480 luma rows of 640 bytes, then 480 chroma rows of 320 bytes read 384
                // bytes apart.
                const size_t chromaStride = stride / 2;
                const auto chromaWidth = static_cast<size_t>(frame.width / 2);
                for (int row = 0; row < frame.height; ++row, in += chromaStride, out += chromaWidth)
                    std::memcpy(out, in, chromaWidth); // both chroma planes, one after the other
                source = &scratch_;
            }
            prepare(bgr, size);
            cv::cvtColor(*source, bgr, info.code);
            return true;
        }
        default:
            return false;
        }
    } catch (const cv::Exception&) {
        // OpenCV reports bad sizes and failed allocations by exception; they become false, and bgr
        // may already have been reallocated.
        return false;
    }
}

} // namespace lensorva::v4l2
