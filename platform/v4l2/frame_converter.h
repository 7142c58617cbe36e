// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/frame_decoder.h"
#include "platform/raw_frame.h"

namespace lensorva::v4l2 {

using lensorva::CanConvertToBgr;
using lensorva::RawFrame;
using lensorva::RawFrameBytes;
// Brings captured buffers to 8-bit BGR (Convert) or straight into a 32-bit picture.
using FrameConverter = lensorva::FrameDecoder;

} // namespace lensorva::v4l2
