#include "processing/frame_analysis.h"

#include "processing/focus_peaking.h"

#include <utility>

namespace lensorva {

void swap(FrameAnalysis& a, FrameAnalysis& b) noexcept
{
    std::swap(a.measured, b.measured);
    std::swap(a.measurement, b.measurement);
    std::swap(a.answers, b.answers);
    std::swap(a.peakingWritten, b.peakingWritten);
    a.peaking.swap(b.peaking);
}

FrameAnalyser::Plan FrameAnalyser::MeasurementDue(Clock::time_point now) const
{
    if (!switches_)
        return {};
    const uint64_t requested = switches_->Requested();
    if (requested > answered_)
        return {true, requested};
    if (switches_->Measuring() && (!everMeasured_ || now - lastMeasured_ >= switches_->Interval()))
        return {true, answered_};
    return {};
}

void FrameAnalyser::Analyse(const QImage& picture, const Plan& plan, FrameAnalysis& out, Clock::time_point now)
{
    out.measured = false;
    out.peakingWritten = false;
    const bool peaking = switches_ && switches_->FocusPeaking();
    if ((!plan.measure && !peaking) || picture.isNull() || picture.format() != QImage::Format_RGB32)
        return;
    // The picture's own memory, no copy: B, G, R, X per pixel.
    const cv::Mat pixels(picture.height(), picture.width(), CV_8UC4, const_cast<uchar*>(picture.constBits()),
                         static_cast<size_t>(picture.bytesPerLine()));
    LuminanceOf(pixels, scratch_.grey);
    if (plan.measure) {
        MeasureLuminance(scratch_.grey, out.measurement);
        out.measured = true;
        out.answers = plan.answers;
        answered_ = std::max(answered_, plan.answers);
        everMeasured_ = true;
        lastMeasured_ = now;
    }
    if (peaking)
        out.peakingWritten = DrawFocusPeaking(scratch_.grey, out.peaking);
}

} // namespace lensorva
