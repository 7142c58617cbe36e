// SPDX-License-Identifier: GPL-3.0-or-later
#include "processing/display_picture.h"

#include "platform/serial_colour.h"
#include "processing/image_process.h"

#include <opencv2/imgproc.hpp>

namespace lensorva {

cv::Mat DisplayPixels(QImage& picture)
{
    // The matrix borrows the picture's memory and row stride; bits() detaches a shared QImage, so
    // writes reach only this picture, and the matrix is valid only until the picture is
    // reallocated.
    return cv::Mat(picture.height(), picture.width(), CV_8UC4, picture.bits(),
                   static_cast<size_t>(picture.bytesPerLine()));
}

bool PrepareDisplayPicture(QImage& picture, cv::Size size)
{
    // Reallocates only on a format or size mismatch; otherwise the storage and its old contents
    // stay.
    if (picture.format() != QImage::Format_RGB32 || picture.width() != size.width || picture.height() != size.height)
        picture = QImage(size.width, size.height, QImage::Format_RGB32);
    return !picture.isNull();
}

bool RenderDisplayFrame(cv::Mat& frame, Orientation flipMode, FilterKind filterMode, QImage& picture,
                        RenderScratch& scratch)
{
    // Neutral case: no orientation and no filter, just one conversion into the picture.
    if (IsNeutral(flipMode, filterMode)) {
        if (frame.empty() || frame.type() != CV_8UC3 || frame.dims != 2)
            return false;
        if (!PrepareDisplayPicture(picture, frame.size()))
            return false;
        cv::Mat target = DisplayPixels(picture);
        ConvertRowsHere(frame, target, cv::COLOR_BGR2BGRA);
        return true;
    }
    // The caller's frame itself is oriented, and the picture is sized from the frame after that,
    // not before.
    OrientInPlace(frame, flipMode);
    if (!PrepareDisplayPicture(picture, GetImageSize(frame)))
        return false;
    // A target of the right size and type is written in place, never reallocated.
    cv::Mat target = DisplayPixels(picture);
    const FilterEntry& filter = FilterOf(filterMode);
    // Grey filters write into scratch.grey and colour filters into scratch.colour, so each scratch
    // image keeps its own type between frames.
    if (filter.apply && filter.grey) {
        // The grey result goes straight to 32 bits: the same pixels as grey -> BGR -> BGRA.
        ApplyGreyFilter(filterMode, frame, scratch.grey);
        ConvertRowsHere(scratch.grey, target, cv::COLOR_GRAY2BGRA);
    } else if (filter.apply) {
        filter.apply(frame, scratch.colour);
        ConvertRowsHere(scratch.colour, target, cv::COLOR_BGR2BGRA);
    } else {
        // A filter with no apply function leaves only the orientation done above.
        ConvertRowsHere(frame, target, cv::COLOR_BGR2BGRA);
    }
    return true;
}

} // namespace lensorva
