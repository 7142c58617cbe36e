// SPDX-License-Identifier: GPL-3.0-or-later
#include "processing/decode_scale.h"

#include <initializer_list>

namespace lensorva {

int DecodeScale(double zoom, bool fullSizeWanted)
{
    // !(zoom > 0.0) also catches NaN, zero and negative zooms, which all get 1.
    if (fullSizeWanted || !(zoom > 0.0))
        return 1;
    // Tries the largest shrink first: zoom 0.3 fails 1/8 and 1/4 and passes 1/2, giving 2; zoom
    // 0.25 gives 4.
    for (int denominator : {8, 4, 2})
        if (zoom <= 1.0 / denominator)
            return denominator;
    return 1;
}

} // namespace lensorva
