// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace lensorva {

// How much a JPEG frame is shrunk while it is decoded for a view at `zoom`: 1, 2, 4
// or 8, the largest that still gives the view a pixel per shown pixel. 1 whenever
// the frame is wanted whole (`fullSizeWanted`, e.g. for a measurement of the picture).
int DecodeScale(double zoom, bool fullSizeWanted);

} // namespace lensorva
