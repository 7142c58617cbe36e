// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/recording_format.h"

namespace lensorva {

std::optional<RecordCodec> RecordCodecOfName(std::string_view name)
{
    // The match is exact and case-sensitive: "H264" gives nullopt.
    if (name == "copy")
        return RecordCodec::Copy;
    if (name == "h264")
        return RecordCodec::H264;
    if (name == "ffv1")
        return RecordCodec::Ffv1;
    return std::nullopt;
}

std::string RecordCodecName(RecordCodec codec)
{
    switch (codec) {
    case RecordCodec::Copy:
        return "copy";
    case RecordCodec::H264:
        return "h264";
    case RecordCodec::Ffv1:
        return "ffv1";
    }
    // Reached only for a value outside the enum, which gets an empty name.
    return {};
}

RecordCodec AutomaticCodec(PixelFormat format)
{
    // For example, YUY2 frames get H.264 and MJPG frames are copied.
    return IsJpegFormat(format) ? RecordCodec::Copy : RecordCodec::H264;
}

} // namespace lensorva
