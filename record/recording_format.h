// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/pixel_format.h"

#include <optional>
#include <string>
#include <string_view>

namespace lensorva {

// How frames go into a recording: the camera's JPEG bytes untouched, or encoded.
enum class RecordCodec {
    Copy, // MJPG passed through (Matroska V_MJPEG)
    H264, // libx264, preset veryfast, CRF 20
    Ffv1, // lossless
};

// "copy", "h264", "ffv1"; nullopt for any other text.
std::optional<RecordCodec> RecordCodecOfName(std::string_view name);
std::string RecordCodecName(RecordCodec codec);

// The codec a recording of `format` frames uses when none is chosen: pass-through for
// JPEG frames, H.264 otherwise.
RecordCodec AutomaticCodec(PixelFormat format);

// What a recording holds: frames of `input` at `width` x `height`, nominally `fps` a second.
struct RecordingFormat {
    RecordCodec codec = RecordCodec::H264;
    PixelFormat input = PixelFormat::Other;
    int width = 0;
    int height = 0;
    double fps = 30.0;
};

} // namespace lensorva
