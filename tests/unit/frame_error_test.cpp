// SPDX-License-Identifier: GPL-3.0-or-later
// One log line for whatever the frame work threw, OpenCV's errors without their signature.
#include "processing/frame_error.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <functional>
#include <stdexcept>

namespace lensorva {
namespace {

QString LineOf(const std::function<void()>& thrower)
{
    try {
        thrower();
    } catch (...) {
        return CurrentOneLineError();
    }
    return QStringLiteral("nothing thrown");
}

TEST(FrameError, WhateverWasThrownBecomesOneLine)
{
    EXPECT_EQ(LineOf([] { throw std::runtime_error("first\n> second\n\n"); }), "first second");
    EXPECT_EQ(LineOf([] { throw cv::Exception(cv::Error::StsBadArg, "bad size", "cv::resize(...)", "f.cpp", 7); }),
              "bad size")
        << "OpenCV's own description, not its function signature";
    EXPECT_EQ(LineOf([] { throw 42; }), "unknown error");
}

} // namespace
} // namespace lensorva
