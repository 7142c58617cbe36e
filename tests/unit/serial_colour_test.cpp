// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/serial_colour.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace lensorva {
namespace {

// ConvertRowsHere must match cv::cvtColor pixel for pixel on the same source and code. When the
// target already has the type the conversion gives, it must also write into the target's existing
// buffer.
TEST(SerialColour, ConvertingInBandsGivesTheWholeConversionsPixels)
{
    // One conversion case. The source is a view into wider storage, so its rows are not
    // contiguous.
    struct Case {
        const char* name;
        cv::Size size;
        int sourceType;
        int code;
        int targetType; // a target of another type than `code` gives is replaced
        int padding;    // source rows longer than their pixels
    };
    const Case cases[] = {
        {"1080p BGR, rows not a multiple of the band", {1920, 1081}, CV_8UC3, cv::COLOR_BGR2BGRA, CV_8UC4, 0},
        {"YUYV with padded rows", {1280, 721}, CV_8UC2, cv::COLOR_YUV2BGRA_YUYV, CV_8UC4, 16},
        {"rows wider than a band", {70001, 3}, CV_8UC1, cv::COLOR_GRAY2BGRA, CV_8UC4, 0},
        {"a target of the wrong type", {640, 480}, CV_8UC3, cv::COLOR_BGR2BGRA, CV_8UC3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int elementSize = CV_ELEM_SIZE(c.sourceType);
        // The storage gets padding / elementSize + 1 extra columns, so the source view always has
        // a gap after each row, even when padding is 0. For YUYV, the element size is 2, so 16
        // bytes of padding gives 8 + 1 = 9 unused pixels after each of the 1280 used ones.
        cv::Mat storage(c.size.height, c.size.width + c.padding / elementSize + 1, c.sourceType);
        cv::randu(storage, 0, 256);
        // colRange shares the storage's memory and keeps its row step, so each source row is
        // followed by the unused columns.
        const cv::Mat source = storage.colRange(0, c.size.width);
        cv::Mat expected;
        cv::cvtColor(source, expected, c.code);

        // The value 7 fills the target, so any pixel the conversion leaves unwritten differs from
        // cvtColor's output and shows in the norm.
        cv::Mat target(c.size, c.targetType, cv::Scalar::all(7));
        const uchar* const memory = target.data;
        ConvertRowsHere(source, target, c.code);
        ASSERT_EQ(target.type(), expected.type());
        ASSERT_EQ(target.size(), expected.size());
        // A NORM_INF of zero means the largest difference over every channel of every pixel is
        // zero.
        EXPECT_EQ(cv::norm(target, expected, cv::NORM_INF), 0);
        // In the wrong-type case, BGR2BGRA gives CV_8UC4 while the target is CV_8UC3. The target
        // is replaced there, so its data pointer is not checked.
        if (c.targetType == expected.type()) {
            EXPECT_EQ(target.data, memory) << "converted in the target's own memory";
        }
    }
}

} // namespace
} // namespace lensorva
