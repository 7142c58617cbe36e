// SPDX-License-Identifier: GPL-3.0-or-later
// The logging categories beside the window's log: off unless the rules turn them on, and
// then each feature's lines and messages reach its category as well as the log.
#include "platform/log_categories.h"
#include "support/category_messages.h"
#include "support/recording_sinks.h"

#include <gtest/gtest.h>

namespace lensorva {
namespace {

// Each category is called as a function, category(), and is paired with the name that filter rules
// and the recorded messages match it by.
const std::pair<CategoryLogSink::Category, const char*> kCategories[] = {{lcCamera, "lensorva.camera"},
                                                                         {lcCapture, "lensorva.capture"},
                                                                         {lcIpc, "lensorva.ipc"},
                                                                         {lcUpdate, "lensorva.update"}};

TEST(LogCategories, AreOffUntilTheRulesTurnThemOn)
{
    for (const auto& [category, name] : kCategories) {
        EXPECT_STREQ(category().categoryName(), name);
        EXPECT_FALSE(category().isDebugEnabled()) << name;
        EXPECT_FALSE(category().isInfoEnabled()) << name;
        // Only debug and info start off; warnings stay on for every category.
        EXPECT_TRUE(category().isWarningEnabled()) << name;
    }
    test::RecordingLog window;
    {
        // The recorder lives only for this block, so its capture ends before the window's log is
        // checked below.
        const test::CategoryMessages recorded;
        // This rule turns off every lensorva category, so the line below must not reach the
        // category's messages.
        QLoggingCategory::setFilterRules(QStringLiteral("lensorva.*=false"));
        CategoryLogSink(window, lcIpc).AddLog(QStringLiteral("not shown"));
        EXPECT_TRUE(recorded.All().empty());
    }
    // A category that is off hides the line only from the category; the window's log still gets
    // it, prefixed "log: " by the recording sink.
    EXPECT_EQ(window.lines, QStringList{"log: not shown"}) << "the window's log has it all the same";
}

TEST(LogCategories, EachLineAndMessageReachesTheWindowAndItsCategory)
{
    for (const auto& [category, name] : kCategories) {
        test::RecordingLog window;
        const test::CategoryMessages recorded;
        // A fresh window, recorder and sink for each category, so no lines carry over from one
        // category to the next.
        CategoryLogSink sink(window, category);
        sink.AddLog(QStringLiteral("Cannot start camera: \"quoted\""));
        sink.AppendRawLog(QStringLiteral("# 0:           Brightness = 3"));
        sink.ShowMessage(QStringLiteral("two\nlines"));
        // Each of the three calls reaches the window once, in call order, tagged log, raw or
        // message by the kind of call.
        EXPECT_EQ(window.lines, (QStringList{"log: Cannot start camera: \"quoted\"",
                                             "raw: # 0:           Brightness = 3", "message: two\nlines"}))
            << name;
        // Three in total proves no call reached the category twice; ASSERT stops the test before
        // All()[2] is read if fewer arrived.
        ASSERT_EQ(recorded.All().size(), 3u) << name;
        // Texts picks out this category's messages, and they equal the input exactly, so quotes
        // and the newline pass through unescaped.
        EXPECT_EQ(recorded.Texts(QString::fromLatin1(name)),
                  (QStringList{"Cannot start camera: \"quoted\"", "# 0:           Brightness = 3", "two\nlines"}))
            << name << ": as written, unquoted";
        EXPECT_EQ(recorded.All()[0].type, QtDebugMsg) << "log lines are debug messages";
        EXPECT_EQ(recorded.All()[1].type, QtDebugMsg);
        EXPECT_EQ(recorded.All()[2].type, QtInfoMsg) << "operator messages are info messages";
    }
}

} // namespace
} // namespace lensorva
