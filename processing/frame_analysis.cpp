// SPDX-License-Identifier: GPL-3.0-or-later
#include "processing/frame_analysis.h"

#include "processing/focus_peaking.h"

#include <opencv2/imgproc.hpp>

#include <utility>

namespace lensorva {

void swap(FrameAnalysis& a, FrameAnalysis& b) noexcept
{
    // Swaps member by member; the QImage swap exchanges storage without copying pixels.
    std::swap(a.measured, b.measured);
    std::swap(a.measurement, b.measurement);
    std::swap(a.answers, b.answers);
    std::swap(a.peakingWritten, b.peakingWritten);
    a.peaking.swap(b.peaking);
}

FrameAnalyser::Plan FrameAnalyser::MeasurementDue(Clock::time_point now) const
{
    // Without switches nothing is ever planned.
    if (!FSwitches)
        return {};
    const uint64_t requested = FSwitches->Requested();
    // A request numbered above the last answered one forces a measurement that carries that number
    // as its answer.
    if (requested > FAnswered)
        return {true, requested};
    // Periodic measurement: the first at once, later ones once Interval has passed; it carries
    // FAnswered, so it answers no new request.
    if (FSwitches->Measuring() && (!FEverMeasured || now - FLastMeasured >= FSwitches->Interval()))
        return {true, FAnswered};
    return {};
}

void FrameAnalyser::OfferShown(const QImage& picture, cv::Size frameSize, const FrameStamp& stamp)
{
    // Offered only to a subscriber, and only for a whole-size RGB32 picture: a picture shrunk
    // while decoding is skipped.
    if (!FSwitches || !FSwitches->Shown().Subscribed() || picture.format() != QImage::Format_RGB32 ||
        picture.width() != frameSize.width || picture.height() != frameSize.height)
        return;
    const cv::Mat bgrx(picture.height(), picture.width(), CV_8UC4, const_cast<uchar*>(picture.constBits()),
                       static_cast<size_t>(picture.bytesPerLine()));
    // The X channel is dropped into FShownBgr, which is kept between calls; the offered pointer
    // refers to it, and the next call overwrites it.
    cv::cvtColor(bgrx, FShownBgr, cv::COLOR_BGRA2BGR);
    const size_t bytesPerLine = FShownBgr.step[0];
    FSwitches->Shown().Offer({PixelFormat::Bgr24, FShownBgr.cols, FShownBgr.rows, bytesPerLine, FShownBgr.data,
                              bytesPerLine * static_cast<size_t>(FShownBgr.rows), stamp});
}

void FrameAnalyser::Analyse(const QImage& picture, const Plan& plan, FrameAnalysis& out, Clock::time_point now)
{
    out.measured = false;
    out.peakingWritten = false;
    const bool peaking = FSwitches && FSwitches->FocusPeaking();
    // Nothing is computed unless a measurement is planned or peaking is on, and only for an RGB32
    // picture.
    if ((!plan.measure && !peaking) || picture.isNull() || picture.format() != QImage::Format_RGB32)
        return;
    // The picture's own memory, no copy: B, G, R, X per pixel.
    const cv::Mat pixels(picture.height(), picture.width(), CV_8UC4, const_cast<uchar*>(picture.constBits()),
                         static_cast<size_t>(picture.bytesPerLine()));
    // One luminance image serves both the measurement and the peaking.
    LuminanceOf(pixels, FScratch.grey);
    if (plan.measure) {
        MeasureLuminance(FScratch.grey, out.measurement);
        out.measured = true;
        out.answers = plan.answers;
        // max keeps an older plan from moving FAnswered back: with 5 answered, a plan carrying 3
        // leaves it at 5.
        FAnswered = std::max(FAnswered, plan.answers);
        FEverMeasured = true;
        FLastMeasured = now;
    }
    if (peaking)
        out.peakingWritten = DrawFocusPeaking(FScratch.grey, out.peaking);
}

} // namespace lensorva
