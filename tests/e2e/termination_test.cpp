// SPDX-License-Identifier: GPL-3.0-or-later
#include "lensorva_process.h"

#include <QFile>
#include <gtest/gtest.h>

namespace lensorva::test {
namespace {

TEST(Termination, SigtermClosesTheWindowTheNormalWay)
{
    // The smallest camera description that lets the program start: one camera with one format.
    RunningLensorva lensorva(R"({"cameras": [{"name": "Cam A",
        "formats": [{"width": 64, "height": 48, "fourcc": "YUY2"}]}]})");
    ASSERT_TRUE(lensorva.Started());
    // After TerminateCleanly, the checks look for the effects of a normal close: the settings file
    // exists under the program's config folder, and the socket path is gone.
    EXPECT_TRUE(lensorva.TerminateCleanly());
    EXPECT_TRUE(QFile::exists(lensorva.FilePath(QStringLiteral("config/lensorva/Settings.ini"))))
        << "the settings are saved on the way out";
    EXPECT_FALSE(QFile::exists(QString::fromStdString(lensorva.SocketPath()))) << "the socket is removed";
}

} // namespace
} // namespace lensorva::test
