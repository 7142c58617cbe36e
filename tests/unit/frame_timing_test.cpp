#include "processing/frame_timing.h"

#include <gtest/gtest.h>

namespace lensorva {
namespace {

TEST(FrameTiming, MeanComesOnEvery101stIntervalAndStartsAnew)
{
    FrameTiming timing;
    timing.Restart(1000);
    uint32_t now = 1000;
    for (int i = 1; i <= 100; ++i) {
        now += i % 2 ? 30 : 40;
        EXPECT_FALSE(timing.AddFrame(now)) << i;
    }
    now += 85;
    const auto mean = timing.AddFrame(now);
    ASSERT_TRUE(mean);
    EXPECT_DOUBLE_EQ(*mean, (50 * 30 + 50 * 40 + 85) / 101.0);
    EXPECT_EQ(timing.FrameTimeCount, 0);
    EXPECT_EQ(timing.FrameTimeSum, 0u);
    for (int i = 1; i <= 100; ++i)
        EXPECT_FALSE(timing.AddFrame(now += 10));
    EXPECT_DOUBLE_EQ(*timing.AddFrame(now += 10), 10.0);
}

TEST(FrameTiming, FirstIntervalCountsFromTheStartAndSurvivesTheWrap)
{
    FrameTiming timing;
    timing.FrameTimeLast = 5; // a stale tick from an earlier run
    const uint32_t start = 0xFFFFFFF0u;
    timing.Restart(start);
    uint32_t now = start;
    for (int i = 0; i < 100; ++i)
        timing.AddFrame(now += 20); // crosses 2^32 on the first interval
    EXPECT_EQ(timing.FrameTimeSum, 2000u);
    EXPECT_DOUBLE_EQ(*timing.AddFrame(now += 20), 20.0);
}

TEST(FrameTiming, StatusTextAndZoomedSize)
{
    EXPECT_EQ(MeanIntervalText(33.3663), QStringLiteral("33.4mS"));
    EXPECT_EQ(MeanIntervalText(1.0), QStringLiteral("1.0mS"));
    EXPECT_EQ(MeanIntervalText(1234.56), QStringLiteral("1234.6mS"));
    EXPECT_EQ(MeasuredRateText(33.3663), QStringLiteral("30.0 fps"));
    EXPECT_EQ(MeasuredRateText(6.0), QStringLiteral("166.7 fps"));
    EXPECT_EQ(MeasuredRateText(0.0), QString()) << "no interval, no rate";

    const std::tuple<int, int, double, QSize> cases[] = {
        {640, 480, 10.0, {6400, 4800}}, {1366, 768, 0.1, {137, 77}}, {5, 3, 0.5, {2, 2}}, // 2.5 -> 2, 1.5 -> 2
        {7, 9, 0.5, {4, 4}},                                                                // 3.5 -> 4, 4.5 -> 4
        {640, 480, 1.0, {640, 480}},
    };
    for (const auto& [width, height, zoom, expected] : cases)
        EXPECT_EQ(ZoomedSize(width, height, zoom), expected) << width << "x" << height << " * " << zoom;
}

} // namespace
} // namespace lensorva
