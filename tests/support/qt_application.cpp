// SPDX-License-Identifier: GPL-3.0-or-later
// Every test executable gets one QApplication on the offscreen platform.
#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

// Resources of a static library are registered by hand, from the global namespace.
static void initLensorvaResources()
{
    Q_INIT_RESOURCE(lensorva);
}

namespace {

class QtApplicationEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        initLensorvaResources();
        application_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override { application_.reset(); }

private:
    int argc_ = 1;
    char name_[16] = "lensorva-tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;
};

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

} // namespace
