// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/serial_colour.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace lensorva {

namespace {

// OpenCV's colour loops cut a conversion into one piece per 2^16 pixels; one piece
// is converted on the calling thread.
constexpr int kPixelsConvertedInOnePiece = 1 << 16;

} // namespace

void ConvertRowsHere(const cv::Mat& source, cv::Mat& target, int code)
{
    if (source.dims != 2 || source.empty() || target.size() != source.size() || target.dims != 2) {
        cv::cvtColor(source, target, code);
        return;
    }
    const int rowsPerBand = std::max(1, kPixelsConvertedInOnePiece / source.cols);
    for (int row = 0; row < source.rows; row += rowsPerBand) {
        const cv::Range rows(row, std::min(source.rows, row + rowsPerBand));
        cv::Mat band = target.rowRange(rows);
        const uchar* const before = band.data;
        cv::cvtColor(source.rowRange(rows), band, code);
        // A target of another type was reallocated by the first band: convert it whole.
        if (band.data != before) {
            cv::cvtColor(source, target, code);
            return;
        }
    }
}

} // namespace lensorva
