// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/matroska_writer.h"

#include "platform/frame_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace lensorva {

namespace {

using Clock = std::chrono::steady_clock;
// Size of the buffer FFmpeg's I/O context fills before it hands bytes to WriteBytes. With packet
// flushing on, it is emptied after each packet instead of waiting to fill.
constexpr size_t kIoBufferBytes = 256 * 1024;
// A cluster closes after this much time; it then reaches the file.
constexpr const char* kClusterMilliseconds = "1000";
// The shortest time between two syncs of the file in SyncNowAndThen.
constexpr auto kSyncInterval = std::chrono::seconds(1);

// FFmpeg's text for an error code. Fail uses it only when the descriptor has recorded no reason of
// its own.
std::string AvError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// How the scaler reads the bytes of each capture format. JPEG formats are read as the BGR image
// that Encode decodes them to. Yvu420 reads as YUV420P because SourcePlanes swaps its two chroma
// planes. A format listed here gets AV_PIX_FMT_NONE, which makes Open refuse to encode.
AVPixelFormat SourcePixelFormat(PixelFormat format)
{
    switch (format) {
    case PixelFormat::Yuyv:
        return AV_PIX_FMT_YUYV422;
    case PixelFormat::Uyvy:
        return AV_PIX_FMT_UYVY422;
    case PixelFormat::Yvyu:
        return AV_PIX_FMT_YVYU422;
    case PixelFormat::Grey:
        return AV_PIX_FMT_GRAY8;
    case PixelFormat::Rgb24:
        return AV_PIX_FMT_RGB24;
    case PixelFormat::Bgr24:
    case PixelFormat::Mjpg: // decoded to BGR first
    case PixelFormat::Jpeg:
        return AV_PIX_FMT_BGR24;
    case PixelFormat::Nv12:
        return AV_PIX_FMT_NV12;
    case PixelFormat::Nv21:
        return AV_PIX_FMT_NV21;
    case PixelFormat::Yuv420:
    case PixelFormat::Yvu420:
        return AV_PIX_FMT_YUV420P;
    default:
        return AV_PIX_FMT_NONE;
    }
}

// What FFV1 keeps without loss of each input: its own sampling.
AVPixelFormat LosslessPixelFormat(PixelFormat format)
{
    // Used only for FFV1; H.264 always gets YUV420P. Packed 4:2:2 formats become planar 4:2:2, and
    // RGB, BGR and decoded JPEG become BGR0. NV12, NV21 and both 4:2:0 planar layouts fall to
    // YUV420P.
    switch (format) {
    case PixelFormat::Yuyv:
    case PixelFormat::Uyvy:
    case PixelFormat::Yvyu:
        return AV_PIX_FMT_YUV422P;
    case PixelFormat::Grey:
        return AV_PIX_FMT_GRAY8;
    case PixelFormat::Rgb24:
    case PixelFormat::Bgr24:
    case PixelFormat::Mjpg:
    case PixelFormat::Jpeg:
        return AV_PIX_FMT_BGR0;
    default:
        return AV_PIX_FMT_YUV420P;
    }
}

// The planes of a raw frame as the scaler reads them; false when the bytes fall short.
bool SourcePlanes(const TappedFrame& frame, const uint8_t* planes[4], int strides[4])
{
    // A zero size means the layout is unknown, and the frame is skipped just like one whose bytes
    // fall short.
    const size_t needed = RawFrameBytes(frame.format, frame.bytesPerLine, frame.height);
    if (needed == 0 || frame.bytes.size() < needed)
        return false;
    const uint8_t* data = frame.bytes.data();
    const auto stride = static_cast<int>(frame.bytesPerLine);
    // The size of the luma plane, where chroma begins. For example, 640-byte lines over 480 rows
    // give 307200 bytes.
    const size_t lumaBytes = frame.bytesPerLine * static_cast<size_t>(frame.height);
    planes[0] = data;
    strides[0] = stride;
    switch (frame.format) {
    case PixelFormat::Nv12:
    case PixelFormat::Nv21:
        // The interleaved chroma plane follows luma with the same stride and half as many rows.
        planes[1] = data + lumaBytes;
        strides[1] = stride;
        break;
    case PixelFormat::Yuv420:
    case PixelFormat::Yvu420: {
        // Each chroma plane is a quarter of the luma plane. With 307200 luma bytes, the second
        // plane starts 76800 bytes after the first, and each chroma row is 320 bytes.
        const uint8_t* first = data + lumaBytes;
        const uint8_t* second = first + lumaBytes / 4;
        const bool swapped = frame.format == PixelFormat::Yvu420;
        // Yvu420 stores V before U, so exchanging the pointers lets the scaler read it as YUV420P.
        planes[1] = swapped ? second : first;
        planes[2] = swapped ? first : second;
        strides[1] = strides[2] = stride / 2;
        break;
    }
    // Packed formats have their single plane only.
    default:
        break;
    }
    return true;
}

// Whether a JPEG picture is whole as far as can be told without decoding it: its start
// marker first and its end marker last (the zero padding many webcams send after it
// aside). A frame cut short on its way is never recorded.
bool LooksWhole(const std::vector<uint8_t>& jpeg)
{
    // Trailing zero bytes are trimmed first. For example, FF D8 … FF D9 00 00 ends two bytes
    // earlier, and the end marker is then checked there. Fewer than four bytes after trimming is
    // never whole.
    size_t end = jpeg.size();
    while (end > 0 && jpeg[end - 1] == 0)
        --end;
    return end >= 4 && jpeg[0] == 0xFF && jpeg[1] == 0xD8 && jpeg[end - 2] == 0xFF && jpeg[end - 1] == 0xD9;
}

} // namespace

// The file under the muxer: our own descriptor, so that a failed write keeps the
// system's reason and the file is synced now and then.
struct MatroskaWriter::Context {
    // The descriptor that WriteBytes, Seek and the syncs work on.
    platform::UniqueFd file;
    // Where the next write lands; it is moved by writes and seeks.
    int64_t position = 0;
    // The furthest byte written. Seek reports it for AVSEEK_SIZE, and FBytes is copied from it.
    int64_t size = 0;
    // When SyncNowAndThen last looked at the file.
    Clock::time_point synced = Clock::now();
    std::string fault; // why writing failed, in the system's words

    // Encoder, picture and scaler stay null when JPEG frames are copied; the destructor's calls
    // accept null.
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    AVStream* stream = nullptr;
    AVCodecContext* encoder = nullptr;
    AVFrame* picture = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    FrameDecoder decoder; // JPEG frames that are encoded anew
    // The BGR image of the last decoded JPEG frame, reused from frame to frame.
    cv::Mat decoded;

    // With custom I/O, the muxer does not own pb. The buffer is freed through io->buffer because
    // FFmpeg may have replaced the one handed to avio_alloc_context.
    ~Context()
    {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&picture);
        avcodec_free_context(&encoder);
        if (format)
            avformat_free_context(format);
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }

    // Keeps only the first reason, so a later error cannot hide the cause. It always returns
    // false, so a caller can return its result directly.
    bool Fault(int error)
    {
        if (fault.empty())
            fault = std::strerror(error);
        return false;
    }

    // Syncs once a second; a file removed meanwhile (its folder gone) is a fault.
    bool SyncNowAndThen()
    {
        const auto now = Clock::now();
        if (now - synced < kSyncInterval)
            return true;
        synced = now;
        struct stat info { };
        // A link count of zero means the file has been unlinked while still open. Writing on would
        // fill a file nobody can reach.
        if (::fstat(file.get(), &info) == 0 && info.st_nlink == 0) {
            fault = "the file was removed";
            return false;
        }
        // EINVAL means the file cannot be synced at all, which is not treated as a failure.
        if (::fdatasync(file.get()) != 0 && errno != EINVAL)
            return Fault(errno);
        return true;
    }

    // The write callback of the I/O context. It loops until every byte is written, retrying on
    // EINTR. A write of zero bytes counts as a full disk. A negative return marks io->error, which
    // WritePacket and Finish check.
    static int WriteBytes(void* opaque, uint8_t* data, int bytes)
    {
        auto& self = *static_cast<Context*>(opaque);
        int left = bytes;
        while (left > 0) {
            const ssize_t written = ::write(self.file.get(), data, static_cast<size_t>(left));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                const int error = written < 0 ? errno : ENOSPC;
                self.Fault(error);
                return AVERROR(error);
            }
            data += written;
            left -= static_cast<int>(written);
            self.position += written;
            // Writes after a seek back, such as the muxer rewriting the header at the end, do not
            // extend the file, hence the maximum.
            self.size = std::max(self.size, self.position);
        }
        if (!self.SyncNowAndThen())
            return AVERROR(EIO);
        return bytes;
    }

    // AVSEEK_SIZE is answered from the tracked size without touching the file. The AVSEEK_FORCE
    // bit means nothing to lseek and is masked off.
    static int64_t Seek(void* opaque, int64_t offset, int whence)
    {
        auto& self = *static_cast<Context*>(opaque);
        if (whence == AVSEEK_SIZE)
            return self.size;
        const off_t at = ::lseek(self.file.get(), offset, whence & ~AVSEEK_FORCE);
        if (at < 0)
            return AVERROR(errno);
        self.position = at;
        return at;
    }
};

MatroskaWriter::MatroskaWriter() = default;

MatroskaWriter::~MatroskaWriter() = default;

// The system's reason wins over FFmpeg's code. For example, a full disk reads "No space left on
// device" rather than "cannot write: " followed by a generic I/O error.
bool MatroskaWriter::Fail(int code, const char* what, std::string& error)
{
    if (FContext && !FContext->fault.empty())
        error = FContext->fault;
    else
        error = std::string(what) + ": " + AvError(code);
    return false;
}

bool MatroskaWriter::Open(platform::UniqueFd file, const RecordingFormat& format, std::string& error)
{
    FFormat = format;
    // Milliseconds per frame, at least 1. For example, 30 fps gives llround(33.33) = 33, and
    // anything below 1 fps gives 1000.
    FFrameMs = std::max<int64_t>(1, std::llround(1000.0 / std::max(1.0, format.fps)));
    // The encoders' statistics are no business of the log; their errors are.
    av_log_set_level(AV_LOG_ERROR);
    FContext = std::make_unique<Context>();
    Context& c = *FContext;
    c.file = std::move(file);
    // No file name is given, since the bytes go through the custom I/O below.
    int result = avformat_alloc_output_context2(&c.format, nullptr, "matroska", nullptr);
    if (result < 0 || !c.format)
        return Fail(result, "no Matroska muxer", error);
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferBytes));
    if (!buffer)
        return Fail(AVERROR(ENOMEM), "out of memory", error);
    // The opaque pointer is the Context itself. The Context lives in a unique_ptr, so its address
    // stays fixed for the callbacks. The write flag is 1, and there is no read callback.
    c.io = avio_alloc_context(buffer, static_cast<int>(kIoBufferBytes), 1, &c, nullptr, &Context::WriteBytes,
                              &Context::Seek);
    if (!c.io) {
        av_free(buffer);
        return Fail(AVERROR(ENOMEM), "out of memory", error);
    }
    c.format->pb = c.io;
    // Flushing after each packet sends the bytes to the descriptor at once instead of when 256 KiB
    // have gathered.
    c.format->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_FLUSH_PACKETS;
    c.format->flush_packets = 1;
    c.stream = avformat_new_stream(c.format, nullptr);
    if (!c.stream)
        return Fail(AVERROR(ENOMEM), "out of memory", error);
    // Milliseconds, the unit of every pts that Write computes.
    c.stream->time_base = {1, 1000};
    // The rate as a fraction with a denominator of at most 100000, for example 30/1 for 30 fps. It
    // is never below 1.
    const AVRational rate = av_d2q(std::max(1.0, format.fps), 100000);
    c.stream->avg_frame_rate = rate;
    c.stream->r_frame_rate = rate;

    // Copy mode needs no encoder: the stream only declares MJPEG at the format's size.
    if (format.codec == RecordCodec::Copy) {
        if (!IsJpegFormat(format.input)) {
            error = "codec copy needs an MJPG format";
            return false;
        }
        AVCodecParameters& parameters = *c.stream->codecpar;
        parameters.codec_type = AVMEDIA_TYPE_VIDEO;
        parameters.codec_id = AV_CODEC_ID_MJPEG;
        parameters.width = format.width;
        parameters.height = format.height;
    } else {
        const AVPixelFormat source = SourcePixelFormat(format.input);
        if (source == AV_PIX_FMT_NONE) {
            error = "frames of this format cannot be encoded";
            return false;
        }
        const bool h264 = format.codec == RecordCodec::H264;
        // libx264 is looked up by name because it is an external library. FFV1 is FFmpeg's own
        // encoder.
        const AVCodec* codec = h264 ? avcodec_find_encoder_by_name("libx264") : avcodec_find_encoder(AV_CODEC_ID_FFV1);
        if (!codec) {
            error = h264 ? "the H.264 encoder (libx264) is missing" : "the FFV1 encoder is missing";
            return false;
        }
        c.encoder = avcodec_alloc_context3(codec);
        c.picture = av_frame_alloc();
        if (!c.encoder || !c.picture)
            return Fail(AVERROR(ENOMEM), "out of memory", error);
        // 4:2:0 needs even sizes: H.264 drops an odd last row or column.
        c.encoder->width = h264 ? format.width & ~1 : format.width;
        // For example, 641×481 is encoded as 640×480. The scaler then maps the full source onto
        // the smaller size.
        c.encoder->height = h264 ? format.height & ~1 : format.height;
        c.encoder->pix_fmt = h264 ? AV_PIX_FMT_YUV420P : LosslessPixelFormat(format.input);
        c.encoder->time_base = {1, 1000};
        c.encoder->framerate = rate;
        // A keyframe every two seconds; 30 fps gives a GOP size of 60.
        c.encoder->gop_size = static_cast<int>(std::lround(2 * std::max(1.0, format.fps)));
        // Matroska keeps codec headers in the track, not in the stream, so the encoder must put
        // them in extradata.
        if (c.format->oformat->flags & AVFMT_GLOBALHEADER)
            c.encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVDictionary* options = nullptr;
        if (h264) {
            // A fast preset with near-transparent quality keeps encoding up with live capture.
            av_dict_set(&options, "preset", "veryfast", 0);
            av_dict_set(&options, "crf", "20", 0);
        } else {
            // Slices let FFV1 use more than one core and keep damage local.
            av_dict_set(&options, "level", "3", 0);
            // Each slice carries a CRC, so a damaged slice is detected on its own.
            av_dict_set(&options, "slicecrc", "1", 0);
        }
        // The encoder takes the options it knows; anything left in the dictionary is freed unused.
        result = avcodec_open2(c.encoder, codec, &options);
        av_dict_free(&options);
        if (result < 0)
            return Fail(result, "the encoder refused the format", error);
        // This copies the size, pixel format and extradata to the stream, which must happen before
        // the header is written.
        result = avcodec_parameters_from_context(c.stream->codecpar, c.encoder);
        if (result < 0)
            return Fail(result, "the encoder refused the format", error);
        c.picture->format = c.encoder->pix_fmt;
        c.picture->width = c.encoder->width;
        c.picture->height = c.encoder->height;
        result = av_frame_get_buffer(c.picture, 0);
        if (result < 0)
            return Fail(result, "out of memory", error);
        // The source is scaled at its full size into the encoder's format and size. Bilinear
        // filtering only matters where the sizes differ, that is, for an odd H.264 size.
        c.scaler = sws_getContext(format.width, format.height, source, c.encoder->width, c.encoder->height,
                                  c.encoder->pix_fmt, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!c.scaler)
            return Fail(AVERROR(EINVAL), "frames of this format cannot be converted", error);
    }
    c.packet = av_packet_alloc();
    if (!c.packet)
        return Fail(AVERROR(ENOMEM), "out of memory", error);
    AVDictionary* options = nullptr;
    // Clusters close after 1000 ms, which bounds what a crash can lose.
    av_dict_set(&options, "cluster_time_limit", kClusterMilliseconds, 0);
    // No checksum over every cluster: players need none, and the pass-through stays cheap.
    av_dict_set(&options, "write_crc32", "0", 0);
    result = avformat_write_header(c.format, &options);
    av_dict_free(&options);
    if (result < 0)
        return Fail(result, "cannot start the file", error);
    // This pushes the header to the file now. A write error met there sits in c.fault, which is
    // checked below.
    avio_flush(c.io);
    FBytes = static_cast<uint64_t>(c.size);
    if (!c.fault.empty()) {
        error = c.fault;
        return false;
    }
    return true;
}

// Takes the packet already filled by Write or Drain. A packet without a duration gets one frame's
// length. One stream needs no interleaving, hence av_write_frame. The packet is unreferenced
// whatever the result.
bool MatroskaWriter::WritePacket(std::string& error)
{
    Context& c = *FContext;
    c.packet->stream_index = c.stream->index;
    if (c.packet->duration <= 0)
        c.packet->duration = FFrameMs;
    const int result = av_write_frame(c.format, c.packet);
    av_packet_unref(c.packet);
    FBytes = static_cast<uint64_t>(c.size);
    if (result < 0 || !c.fault.empty() || c.io->error < 0)
        return Fail(result < 0 ? result : c.io->error, "cannot write", error);
    return true;
}

// Pulls every packet the encoder has ready. EAGAIN means it wants more input; EOF comes only after
// the flush in Finish.
bool MatroskaWriter::Drain(bool flushing, std::string& error)
{
    Context& c = *FContext;
    for (;;) {
        const int result = avcodec_receive_packet(c.encoder, c.packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return true;
        if (result < 0)
            return Fail(result, flushing ? "the encoder failed at the end" : "the encoder failed", error);
        // Writing the header may change the stream's time base, so packets are rescaled from the
        // encoder's base to the stream's.
        av_packet_rescale_ts(c.packet, c.encoder->time_base, c.stream->time_base);
        if (!WritePacket(error))
            return false;
    }
}

// JPEG frames are decoded to one BGR plane; raw frames are split into their planes. A frame that
// fails here returns false with `error` left empty, which is how Write reports a skipped frame.
bool MatroskaWriter::Encode(const TappedFrame& frame, int64_t pts, std::string& error)
{
    Context& c = *FContext;
    const uint8_t* planes[4] = {};
    int strides[4] = {};
    if (IsJpegFormat(frame.format)) {
        const RawFrame jpeg{frame.format,       frame.width,        frame.height, 0,
                            frame.bytes.data(), frame.bytes.size(), frame.stamp};
        // A damaged picture is left out, as everywhere.
        if (!c.decoder.Convert(jpeg, c.decoded) || c.decoded.cols != frame.width || c.decoded.rows != frame.height)
            return false;
        planes[0] = c.decoded.data;
        strides[0] = static_cast<int>(c.decoded.step[0]);
    } else if (!SourcePlanes(frame, planes, strides)) {
        return false;
    }
    // The encoder may still hold the previous picture's buffers; this gives the picture its own
    // before it is overwritten.
    int result = av_frame_make_writable(c.picture);
    if (result < 0)
        return Fail(result, "out of memory", error);
    sws_scale(c.scaler, planes, strides, 0, frame.height, c.picture->data, c.picture->linesize);
    c.picture->pts = pts;
    result = avcodec_send_frame(c.encoder, c.picture);
    if (result < 0)
        return Fail(result, "the encoder failed", error);
    return Drain(false, error);
}

// Checks come first. A frame of another size or format returns false with an empty `error`. Any
// two JPEG formats count as the same format here.
bool MatroskaWriter::Write(const TappedFrame& frame, std::string& error)
{
    error.clear();
    if (!FContext || FFinished)
        return false;
    if (frame.width != FFormat.width || frame.height != FFormat.height || frame.bytes.empty() ||
        IsJpegFormat(frame.format) != IsJpegFormat(FFormat.input) ||
        (!IsJpegFormat(frame.format) && frame.format != FFormat.input))
        return false;
    // Presented at its capture time since the first frame; strictly later than the one before.
    int64_t pts = FLastPts + FFrameMs;
    if (frame.stamp.captured) {
        if (!FFirstCapture)
            FFirstCapture = frame.stamp.captured;
        // Milliseconds since the first stamped frame. For example, captures at t0 and t0+40 ms
        // give 0 and 40.
        pts = std::chrono::duration_cast<std::chrono::milliseconds>(*frame.stamp.captured - *FFirstCapture).count();
    }
    // Two frames stamped at the same 40 ms get 40 and 41, so pts strictly increases.
    pts = std::max(pts, FLastPts + 1);
    if (FFormat.codec == RecordCodec::Copy) {
        if (!LooksWhole(frame.bytes))
            return false;
        Context& c = *FContext;
        // Not reference-counted: the muxer copies what it keeps before returning.
        c.packet->data = const_cast<uint8_t*>(frame.bytes.data());
        c.packet->size = static_cast<int>(frame.bytes.size());
        c.packet->pts = c.packet->dts = pts;
        c.packet->duration = FFrameMs;
        // Each JPEG picture stands alone, so every packet is a keyframe.
        c.packet->flags = AV_PKT_FLAG_KEY;
        if (!WritePacket(error))
            return false;
    } else if (!Encode(frame, pts, error)) {
        return false;
    }
    // Only a written frame moves the clock and the count; skipped frames leave both alone.
    FLastPts = pts;
    ++FFrames;
    return true;
}

// The last pts plus one frame length. For example, a last pts of 9967 at 33 ms gives 10.0 s.
// Before any frame it is 0.
double MatroskaWriter::DurationSeconds() const
{
    if (FLastPts < 0)
        return 0;
    return static_cast<double>(FLastPts + FFrameMs) / 1000.0;
}

// Marking the writer finished first makes any later Finish or Write a no-op.
bool MatroskaWriter::Finish(std::string& error)
{
    error.clear();
    if (!FContext || FFinished)
        return true;
    FFinished = true;
    Context& c = *FContext;
    bool ok = true;
    // After a write fault, flushing the encoder would only meet the same fault, so it is skipped.
    if (c.encoder && c.fault.empty()) {
        const int result = avcodec_send_frame(c.encoder, nullptr);
        ok = result >= 0 ? Drain(true, error) : Fail(result, "the encoder failed at the end", error);
    }
    // Also after a failure: whatever can still be written makes the file more complete.
    const int result = av_write_trailer(c.format);
    avio_flush(c.io);
    if (ok && (result < 0 || !c.fault.empty() || c.io->error < 0))
        ok = Fail(result < 0 ? result : c.io->error, "cannot finish the file", error);
    // A sync failure is reported only when nothing failed before, so the first reason is kept.
    if (::fdatasync(c.file.get()) != 0 && ok && errno != EINVAL) {
        error = std::strerror(errno);
        ok = false;
    }
    FBytes = static_cast<uint64_t>(c.size);
    // Closes the file and frees FFmpeg's objects. Frames, Bytes and DurationSeconds keep their
    // last values.
    FContext.reset();
    return ok;
}

} // namespace lensorva
