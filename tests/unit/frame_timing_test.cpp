// SPDX-License-Identifier: GPL-3.0-or-later
#include "processing/frame_timing.h"

#include <gtest/gtest.h>

namespace lensorva {
namespace {

using namespace std::chrono_literals;

// Maps a span since the capture clock's epoch to a time point. duration_cast truncates if the
// clock ticks more coarsely than nanoseconds.
CaptureClock::time_point At(std::chrono::nanoseconds sinceBoot)
{
    return CaptureClock::time_point(std::chrono::duration_cast<CaptureClock::duration>(sinceBoot));
}

TEST(FrameTiming, MeanComesOnEvery101stIntervalFromTheFirstFrameAndStartsAnew)
{
    FrameTiming timing;
    timing.Restart();
    std::chrono::milliseconds t = 1000ms;
    // The first frame only sets the start. A mean arrives on the frame that closes the 101st
    // interval.
    EXPECT_FALSE(timing.AddFrame(At(t), std::nullopt)) << "the first frame only begins the measure";
    for (int i = 1; i <= 100; ++i) {
        // Odd steps add 30 ms and even ones 40 ms, 50 of each. With the final 85 ms the mean is
        // (1500 + 2000 + 85) / 101, about 35.50 ms.
        t += i % 2 ? 30ms : 40ms;
        EXPECT_FALSE(timing.AddFrame(At(t), std::nullopt)) << i;
    }
    t += 85ms;
    const auto mean = timing.AddFrame(At(t), std::nullopt);
    ASSERT_TRUE(mean);
    EXPECT_DOUBLE_EQ(*mean, (50 * 30 + 50 * 40 + 85) / 101.0);
    // The frame that gave the mean also starts the next span, so 101 further 10 ms steps give
    // exactly 10.0.
    for (int i = 1; i <= 100; ++i)
        EXPECT_FALSE(timing.AddFrame(At(t += 10ms), std::nullopt));
    EXPECT_DOUBLE_EQ(*timing.AddFrame(At(t += 10ms), std::nullopt), 10.0) << "measured from the last mean's frame";
}

TEST(FrameTiming, TheMeanIsTheCamerasPaceByItsOwnClockAndCount)
{
    // Capture times and sequence numbers decide, not how many frames the view showed:
    // a view that shows every third frame of a camera still measures the camera.
    struct Case {
        double fps;
        int shownEvery; // the view shows every n-th frame
        bool sequence;  // the stream numbers its frames
        double expectedMs;
    };
    const Case cases[] = {
        {5, 1, true, 200.0},        {10, 1, true, 100.0},       {15, 1, true, 1000.0 / 15},
        {30, 1, true, 1000.0 / 30}, {60, 1, true, 1000.0 / 60}, {30, 3, true, 1000.0 / 30},
        {60, 7, true, 1000.0 / 60}, {30, 3, false, 100.0}, // without numbers only the shown frames count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fps) + " fps, every " + std::to_string(c.shownEvery));
        FrameTiming timing;
        timing.Restart();
        std::optional<double> mean;
        // IntervalsPerMean + 1 shown frames make IntervalsPerMean intervals, and the loop stops at
        // the first mean.
        for (int shown = 0; shown <= FrameTiming::IntervalsPerMean && !mean; ++shown) {
            // Numbers start at 1000 and step by shownEvery. The capture time is number / fps
            // seconds, expressed in nanoseconds.
            const uint64_t number = 1000 + static_cast<uint64_t>(shown * c.shownEvery);
            const auto captured = At(std::chrono::nanoseconds(static_cast<long long>(number * 1e9 / c.fps)));
            // With numbers, the mean is the time span over the number span: 1000/30 ms at 30 fps
            // even when every third frame is shown. Without numbers, each shown gap of 3/30 s
            // counts as one interval, giving 100 ms.
            mean = timing.AddFrame(captured, c.sequence ? std::optional<uint64_t>(number) : std::nullopt);
        }
        ASSERT_TRUE(mean);
        EXPECT_NEAR(*mean, c.expectedMs, 1e-6);
    }
}

TEST(FrameTiming, AStreamThatStartedAgainBeginsANewMeasure)
{
    struct Case {
        const char* name;
        std::chrono::milliseconds timeBack;
        bool sequenceBack;
    };
    const Case cases[] = {{"sequence from 0 again", 0ms, true}, {"an earlier time", 5000ms, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameTiming timing;
        timing.Restart();
        std::chrono::milliseconds t = 100000ms;
        uint64_t sequence = 500;
        for (int i = 0; i < 50; ++i)
            EXPECT_FALSE(timing.AddFrame(At(t += 10ms), sequence++));
        // Restarted: times go on (or back), numbers begin at 0; frames now 40 ms apart.
        t += 3000ms;
        // In net terms, the clock moves 3000 ms on when only the numbers restart. It moves 2000 ms
        // back when only the time restarts, and the numbers then go on from 550.
        t -= c.timeBack;
        if (c.sequenceBack)
            sequence = 0;
        std::optional<double> mean;
        int frames = 0;
        // The first frame after the restart only begins the new span, so the mean comes on frame
        // IntervalsPerMean + 1 and holds only the 40 ms gaps.
        for (; frames < 200 && !mean; ++frames)
            mean = timing.AddFrame(At(t += 40ms), sequence++);
        ASSERT_TRUE(mean);
        EXPECT_EQ(frames, FrameTiming::IntervalsPerMean + 1) << "counted from the first frame after the restart";
        EXPECT_DOUBLE_EQ(*mean, 40.0) << "nothing of before the restart in it";
    }
}

TEST(FrameTiming, StatusTextAndZoomedSize)
{
    // The text has one decimal and the suffix mS, so 33.3663 rounds to 33.4.
    EXPECT_EQ(MeanIntervalText(33.3663), QStringLiteral("33.4mS"));
    EXPECT_EQ(MeanIntervalText(1.0), QStringLiteral("1.0mS"));
    EXPECT_EQ(MeanIntervalText(1234.56), QStringLiteral("1234.6mS"));
    // The rate is 1000 over the interval in ms. 1000 / 33.3663, about 29.97, shows as 30.0; 1000 /
    // 6 shows as 166.7; a zero interval gives an empty text.
    EXPECT_EQ(MeasuredRateText(33.3663), QStringLiteral("30.0 fps"));
    EXPECT_EQ(MeasuredRateText(6.0), QStringLiteral("166.7 fps"));
    EXPECT_EQ(MeasuredRateText(0.0), QString()) << "no interval, no rate";

    // Each side is scaled and rounded on its own: 1366 * 0.1 = 136.6 gives 137 and 768 * 0.1 =
    // 76.8 gives 77. Halves go to the even neighbour, as the 0.5 cases show.
    const std::tuple<int, int, double, QSize> cases[] = {
        {640, 480, 10.0, {6400, 4800}},
        {1366, 768, 0.1, {137, 77}},
        {5, 3, 0.5, {2, 2}}, // 2.5 -> 2, 1.5 -> 2
        {7, 9, 0.5, {4, 4}}, // 3.5 -> 4, 4.5 -> 4
        {640, 480, 1.0, {640, 480}},
    };
    for (const auto& [width, height, zoom, expected] : cases)
        EXPECT_EQ(ZoomedSize(width, height, zoom), expected) << width << "x" << height << " * " << zoom;
}

} // namespace
} // namespace lensorva
