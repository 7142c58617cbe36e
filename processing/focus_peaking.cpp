// SPDX-License-Identifier: GPL-3.0-or-later
#include "processing/focus_peaking.h"

#include <cstdlib>
#include <cstring>

namespace lensorva {

bool DrawFocusPeaking(const cv::Mat& grey, QImage& overlay)
{
    // Any input other than 8-bit single channel throws a cv::Exception.
    CV_Assert(grey.type() == CV_8UC1);
    if (overlay.format() != QImage::Format_ARGB32_Premultiplied || overlay.width() != grey.cols ||
        overlay.height() != grey.rows)
        overlay = QImage(grey.cols, grey.rows, QImage::Format_ARGB32_Premultiplied);
    if (overlay.isNull())
        return false;
    // Each row is cleared whole, border pixels included; the first and last rows and columns are
    // never marked, as the Laplacian needs all four neighbours.
    const size_t rowBytes = static_cast<size_t>(grey.cols) * sizeof(QRgb);
    for (int y = 0; y < grey.rows; ++y) {
        auto* out = reinterpret_cast<QRgb*>(overlay.scanLine(y));
        std::memset(out, 0, rowBytes);
        if (y == 0 || y == grey.rows - 1)
            continue;
        const uchar* above = grey.ptr<uchar>(y - 1);
        const uchar* row = grey.ptr<uchar>(y);
        const uchar* below = grey.ptr<uchar>(y + 1);
        for (int x = 1; x < grey.cols - 1; ++x) {
            // Flat 100s give 0; a pixel of 60 with neighbours 100, 100, 100 and 60 gives 360 - 240
            // = 120, which passes 40 and is marked. The range, -1020 to 1020, fits in int.
            const int laplacian = above[x] + below[x] + row[x - 1] + row[x + 1] - 4 * row[x];
            if (std::abs(laplacian) >= kFocusPeakingThreshold)
                out[x] = kFocusPeakingColour;
        }
    }
    return true;
}

} // namespace lensorva
