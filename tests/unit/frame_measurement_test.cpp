// SPDX-License-Identifier: GPL-3.0-or-later
// Measuring pictures (histogram, clipping, mean, sharpness), focus peaking marks, which
// frames the worker measures, and the simulated camera's focus blur.
#include "platform/simulated/simulated_config.h"
#include "platform/simulated/simulated_focus.h"
#include "platform/simulated/simulated_stream.h"
#include "processing/focus_peaking.h"
#include "processing/frame_analysis.h"
#include "processing/frame_measurement.h"
#include "support/pictures.h"

#include <QImage>
#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <numeric>

namespace lensorva {
namespace {

using test::Measured;
using test::PatternHistogram;

// Adds a fourth channel, so each measurement below runs on both the 3-channel and the 4-channel
// layout and must give the same numbers for both.
cv::Mat ToBgrx(const cv::Mat& bgr)
{
    cv::Mat bgrx;
    cv::cvtColor(bgr, bgrx, cv::COLOR_BGR2BGRA);
    return bgrx;
}

TEST(FrameMeasurementTest, HistogramOfTheSimulatedPatternIsExact)
{
    // The sizes run from 640x480 down to an odd 33x17, each with its own frame number. The
    // simulated pattern's histogram must match PatternHistogram count for count.
    for (const auto& [width, height, frameNumber] : {std::tuple{640, 480, 0}, {700, 300, 77}, {33, 17, 255}}) {
        cv::Mat frame;
        simulated::FillTestPattern(frame, {width, height}, static_cast<unsigned long long>(frameNumber));
        const auto expected = PatternHistogram(width, height, frameNumber);
        // The mean follows from the histogram: each level times its count, summed, over the pixel
        // count. A picture half at 0 and half at 255 would give 255/2 = 127.5.
        const double expectedMean = [&] {
            double sum = 0;
            for (int i = 0; i < 256; ++i)
                sum += double(i) * expected[size_t(i)];
            return sum / (double(width) * height);
        }();
        for (const cv::Mat& picture : {frame, ToBgrx(frame)}) {
            const FrameMeasurement m = Measured(picture);
            EXPECT_EQ(m.histogram, expected)
                << width << "x" << height << " n=" << frameNumber << " channels " << picture.channels();
            EXPECT_EQ(m.width, width);
            EXPECT_EQ(m.height, height);
            EXPECT_DOUBLE_EQ(m.mean, expectedMean);
            // Clipping is the fraction of pixels at level 0 or at level 255, so both come straight
            // from the two end bins of the histogram.
            EXPECT_DOUBLE_EQ(m.clippedLow, expected[0] / (double(width) * height));
            EXPECT_DOUBLE_EQ(m.clippedHigh, expected[255] / (double(width) * height));
        }
    }
}

TEST(FrameMeasurementTest, ClippingMeanAndSharpnessOfSmallPictures)
{
    // A 4x4 picture of luminances (grey pixels, so the luminance is the value itself).
    struct Case {
        const char* name;
        std::vector<uchar> pixels; // 16, row by row
        double mean, clippedLow, clippedHigh, sharpness;
    };
    // Interior pixels are (1,1) (2,1) (1,2) (2,2); a lone bright pixel at (1,1) gives
    // Laplacians -1020, 255, 255, 0 there: mean -127.5, variance 292612.5 - 16256.25.
    const std::vector<Case> cases = {
        {"black", std::vector<uchar>(16, 0), 0, 1, 0, 0},
        {"white", std::vector<uchar>(16, 255), 255, 0, 1, 0},
        {"flat grey", std::vector<uchar>(16, 100), 100, 0, 0, 0},
        {"one bright pixel",
         {0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         255.0 / 16,
         15.0 / 16,
         1.0 / 16,
         276356.25},
        {"linear ramp", {10, 20, 30, 40, 10, 20, 30, 40, 10, 20, 30, 40, 10, 20, 30, 40}, 25, 0, 0, 0},
        {"half white", {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255}, 127.5, 0.5, 0.5, 65025},
    };
    // For "half white" the interior Laplacians are 255 at column 1 and -255 at column 2, so the
    // mean is 0 and the variance 65025. For the linear ramp they are 10+30+20+20-4*20 = 0, so its
    // sharpness is 0.
    for (const Case& c : cases) {
        // The 16 values are copied into a 16x1 column, and reshape(1, 4) makes four rows of four,
        // in the row-by-row order of the table.
        const cv::Mat grey = cv::Mat(c.pixels, true).reshape(1, 4);
        cv::Mat bgr;
        // Equal B, G and R keep the luminance equal to the grey value, so mean and clipping can be
        // written as plain numbers.
        cv::cvtColor(grey, bgr, cv::COLOR_GRAY2BGR);
        for (const cv::Mat& picture : {bgr, ToBgrx(bgr)}) {
            const FrameMeasurement m = Measured(picture);
            EXPECT_DOUBLE_EQ(m.mean, c.mean) << c.name;
            EXPECT_DOUBLE_EQ(m.clippedLow, c.clippedLow) << c.name;
            EXPECT_DOUBLE_EQ(m.clippedHigh, c.clippedHigh) << c.name;
            EXPECT_DOUBLE_EQ(m.sharpness, c.sharpness) << c.name;
            // Each of the 16 pixels must land in exactly one bin.
            EXPECT_EQ(std::accumulate(m.histogram.begin(), m.histogram.end(), 0u), 16u) << c.name;
        }
    }
}

TEST(FrameMeasurementTest, SharpnessIsTheVarianceOfOpenCvsLaplacianOverTheInterior)
{
    // Random bytes in all four channels give a busy picture. The reference takes OpenCV's
    // Laplacian with aperture 1 in float, drops the one-pixel border and squares the standard
    // deviation.
    cv::Mat picture(97, 203, CV_8UC4);
    cv::randu(picture, 0, 256);
    const FrameMeasurement m = Measured(picture);
    cv::Mat grey, laplacian;
    cv::cvtColor(picture, grey, cv::COLOR_BGRA2GRAY);
    cv::Laplacian(grey, laplacian, CV_32F, 1);
    cv::Scalar mean, deviation;
    cv::meanStdDev(laplacian(cv::Rect(1, 1, grey.cols - 2, grey.rows - 2)), mean, deviation);
    // The tolerance is relative, a millionth of the value, because the variance of noise runs into
    // the thousands.
    EXPECT_NEAR(m.sharpness, deviation[0] * deviation[0], 1e-6 * m.sharpness);
    // This keeps the comparison from passing on a near-zero value.
    EXPECT_GT(m.sharpness, 1000);
}

TEST(FrameMeasurementTest, EmptyAndTinyPicturesAndOtherTypes)
{
    // An empty Mat yields a measurement of width 0 rather than an exception.
    EXPECT_EQ(Measured(cv::Mat()).width, 0);
    // At 2x2 every pixel is on the border, so no Laplacian counts and the sharpness is 0.
    EXPECT_EQ(Measured(cv::Mat(2, 2, CV_8UC3, cv::Scalar(255, 255, 255))).sharpness, 0) << "no interior pixel";
    // A 16-bit picture is refused with cv::Exception rather than measured.
    EXPECT_THROW(Measured(cv::Mat(4, 4, CV_16UC3)), cv::Exception);
}

TEST(FrameMeasurementTest, SharpnessFallsAsTheSimulatedFocusBlurGrows)
{
    cv::Mat frame, scratch;
    double previous = 0;
    for (const int radius : {0, 1, 2, 3, 5, 8, 20, 60}) {
        // The pattern is drawn anew for each radius because BlurForFocus writes its result into
        // frame. Reusing the blurred frame would pile the blurs up.
        simulated::FillTestPattern(frame, {640, 480}, 9);
        simulated::BlurForFocus(frame, radius, scratch);
        const double sharpness = Measured(frame).sharpness;
        // Radius 0 only sets the baseline; each larger radius must measure strictly less sharp
        // than the one before.
        if (radius > 0) {
            EXPECT_LT(sharpness, previous) << "radius " << radius;
        }
        previous = sharpness;
    }
}

TEST(FrameMeasurementTest, FocusBlurRadiusFollowsTheDistanceFromTheBestFocus)
{
    struct Case {
        int value, flags, best, radius;
    };
    // In these cases the radius is the distance between the manual value and the best focus
    // (123-120 = 3, 130-123 = 7). It is 0 under auto whatever the value, and a distance of 2000
    // comes out as 255.
    for (const Case c : {Case{120, ControlFlagManual, 123, 3},
                         {130, ControlFlagManual, 123, 7},
                         {123, ControlFlagManual, 123, 0},
                         {0, ControlFlagAuto, 200, 0},
                         {-1000, ControlFlagManual, 1000, 255}})
        EXPECT_EQ(simulated::FocusBlurRadius({c.value, c.flags}, c.best), c.radius) << c.value << " vs " << c.best;
}

TEST(FrameMeasurementTest, CameraFileGivesTheBestFocus)
{
    const auto config = simulated::ParseConfig(R"({"cameras": [
        {"name": "A", "best_focus": 120, "camera_control": {"Focus": {"min": 0, "max": 255, "step": 5, "default": 0, "caps": 3}}},
        {"name": "B"}]})");
    EXPECT_EQ(config.cameras[0].bestFocus, 120);
    // bestFocus stays unset when the camera entry has no best_focus.
    EXPECT_FALSE(config.cameras[1].bestFocus);
    // Without a best focus, FocusBlur returns something that tests false, so no blur step exists
    // at all.
    EXPECT_FALSE(simulated::FocusBlur(config.cameras[1], "name/B#0", std::make_shared<simulated::ControlStore>()))
        << "no best focus: frames stay exactly the pattern";
    auto store = std::make_shared<simulated::ControlStore>();
    // The callable reads the shared store, under the id passed here, on each call, so a later Put
    // changes what it returns.
    const auto blur = simulated::FocusBlur(config.cameras[0], "name/A#0", store);
    ASSERT_TRUE(blur);
    EXPECT_EQ(blur(), 0) << "Focus defaults to auto when the control offers it";
    // Manual 100 against a best of 120 gives the distance 20 as the radius.
    store->Put({"name/A#0", simulated::ControlGroupKind::CameraControl, CameraControl_Focus}, {100, ControlFlagManual});
    EXPECT_EQ(blur(), 20);
    // A best_focus that is not a number fails the whole parse with ConfigError.
    EXPECT_THROW(simulated::ParseConfig(R"({"cameras": [{"name": "A", "best_focus": "near"}]})"),
                 simulated::ConfigError);
}

TEST(FrameMeasurementTest, FocusPeakingMarksStrongEdgesOnly)
{
    // A soft ramp with one hard vertical edge between columns 9 and 10.
    cv::Mat grey(8, 20, CV_8UC1);
    for (int x = 0; x < 20; ++x)
        grey.col(x).setTo(x < 10 ? 2 * x : 200);
    QImage marks;
    // The ramp's steps of 2 stay unmarked. The jump from 18 to 200 marks the pixels on both sides
    // of it, columns 9 and 10.
    ASSERT_TRUE(DrawFocusPeaking(grey, marks));
    ASSERT_EQ(marks.size(), QSize(20, 8));
    EXPECT_EQ(marks.format(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 20; ++x) {
            // Rows 0 and 7 are the border and stay unmarked. Every pixel is either exactly
            // kFocusPeakingColour or 0, which is transparent.
            const bool edge = y > 0 && y < 7 && (x == 9 || x == 10);
            EXPECT_EQ(marks.pixel(x, y), edge ? kFocusPeakingColour : 0u) << x << "," << y;
        }
}

TEST(FrameMeasurementTest, WorkerMeasuresAtTheRateOrWhenAsked)
{
    using namespace std::chrono_literals;
    FrameAnalysisSwitches switches;
    FrameAnalyser analyser;
    const FrameAnalyser::Clock::time_point t0{};
    // Until Follow gives it switches, the analyser plans no measurement.
    EXPECT_FALSE(analyser.MeasurementDue(t0).measure) << "not followed: nothing";
    analyser.Follow(&switches);
    EXPECT_FALSE(analyser.MeasurementDue(t0).measure) << "nothing wanted";

    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::white);
    FrameAnalysis out;
    // With a 200 ms interval the first frame is measured at once. The next one becomes due exactly
    // 200 ms later, not at 199 ms.
    switches.SetInterval(200ms);
    switches.SetMeasuring(true);
    ASSERT_TRUE(analyser.MeasurementDue(t0).measure) << "the first frame";
    analyser.Analyse(picture, analyser.MeasurementDue(t0), out, t0);
    EXPECT_TRUE(out.measured);
    // The white picture puts every pixel at 255, so clippedHigh is 1.
    EXPECT_EQ(out.measurement.clippedHigh, 1.0);
    EXPECT_FALSE(analyser.MeasurementDue(t0 + 199ms).measure);
    EXPECT_TRUE(analyser.MeasurementDue(t0 + 200ms).measure);

    // A request's ticket travels in the plan as answers, and Analyse copies it into the result, so
    // the caller can tell which frame answered it.
    const uint64_t ticket = switches.RequestMeasurement();
    const FrameAnalyser::Plan asked = analyser.MeasurementDue(t0 + 10ms);
    EXPECT_TRUE(asked.measure) << "a request does not wait for the rate";
    EXPECT_EQ(asked.answers, ticket);
    analyser.Analyse(picture, asked, out, t0 + 10ms);
    EXPECT_EQ(out.answers, ticket);
    // The request is used up by the frame that answered it, and 20 ms is still inside the 200 ms
    // interval.
    EXPECT_FALSE(analyser.MeasurementDue(t0 + 20ms).measure) << "answered once";

    switches.SetMeasuring(false);
    switches.SetFocusPeaking(true);
    // out still holds measured = true from the earlier call. Analyse clears it when this plan
    // measures nothing, and it sets peakingWritten because peaking is on.
    analyser.Analyse(picture, analyser.MeasurementDue(t0 + 1s), out, t0 + 1s);
    EXPECT_FALSE(out.measured) << "flags of the buffer's earlier frame do not stay";
    EXPECT_TRUE(out.peakingWritten);
}

} // namespace
} // namespace lensorva
