// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/frame_decoder.h"
#include "platform/raw_frame.h"
#include "processing/display_picture.h"
#include "processing/frame_worker.h"

namespace lensorva {

// A captured frame into the display picture, read in the stream's memory. Without
// a filter the frame is decoded straight into the 32-bit picture (a JPEG shrunk
// by the decode scale, a vertical flip in the same pass) and oriented there; the
// BGR frame is then left to the finished frame's recipe. A filter needs the BGR
// frame: it is decoded whole, and oriented, filtered and converted as ever.
class CapturedFrameRender : public IRawFrameReader {
public:
    // What the next Read writes into, and how. `denominator` is the decode scale.
    void Prepare(FrameWorker::Finished& work, Orientation flipMode, FilterKind filterMode, int denominator);
    // False for a frame that cannot be decoded; filter errors propagate.
    bool Read(const RawFrame& frame) override;

private:
    bool ReadUnfiltered(const RawFrame& frame, FrameWorker::Finished& work);
    bool DecodeIntoPicture(const RawFrame& frame, FrameWorker::Finished& work, int denominator);

    FrameDecoder FDecoder;
    RenderScratch FScratch;
    FrameWorker::Finished* FWork = nullptr;
    Orientation FFlipMode = FlipNone;
    FilterKind FFilterMode = FilterNormalColor;
    int FDenominator = 1;
};

} // namespace lensorva
