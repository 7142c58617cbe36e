// SPDX-License-Identifier: GPL-3.0-or-later
#include "keeper/autostart.h"

#include <gtest/gtest.h>

namespace lensorva {
namespace {

TEST(KeeperAutostart, TheEntryRunsTheProgramQuotedAsDesktopEntriesQuote)
{
    // The four cases step through the quoting: a plain path stays bare, a space forces double
    // quotes, a percent sign is doubled, and a dollar sign or inner quote gets a backslash pair
    // inside the quotes (in the C++ literal "\\\\" is two backslashes in the expected text).
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/bin/lensorva", "Exec=/usr/bin/lensorva --keeper\n"},
        {"/home/a b/lensorva", "Exec=\"/home/a b/lensorva\" --keeper\n"},
        {"/opt/100%/lensorva", "Exec=\"/opt/100%%/lensorva\" --keeper\n"},
        {"/opt/$x/len\"sorva", "Exec=\"/opt/\\\\$x/len\\\\\"sorva\" --keeper\n"},
    };
    for (const auto& [program, exec] : cases) {
        const QString entry = KeeperAutostartEntry(QString::fromUtf8(program));
        EXPECT_TRUE(entry.startsWith("[Desktop Entry]\nType=Application\n")) << program;
        // Only containment is checked, so other keys may sit between the header and the Exec line;
        // on failure the whole entry is printed.
        EXPECT_TRUE(entry.contains(QString::fromUtf8(exec))) << program << "\n" << entry.toStdString();
    }
}

TEST(KeeperAutostart, TheEntryGoesIntoTheUsersAutostartFolder)
{
    EXPECT_EQ(KeeperAutostartPath("/tmp/auto"), "/tmp/auto/io.github.lensorva.Keeper.desktop");
    // With an empty folder the path still ends in an autostart folder; only that ending is
    // checked, so the test does not fix where the folder lies.
    EXPECT_TRUE(KeeperAutostartPath("").endsWith("/autostart/io.github.lensorva.Keeper.desktop"));
}

} // namespace
} // namespace lensorva
