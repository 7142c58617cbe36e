#include "app/image_list.h"
#include "support/window_fixture.h"

#include <QFrame>
#include <QTimer>
#include <QToolButton>

namespace lensorva::test {
namespace {

class SidePanelTest : public WindowTest {};

TEST_F(SidePanelTest, PinFreezesThePanelAndUnpinningClosesIt)
{
    WriteCameras(kTwoCameras);
    TForm1& window = CreateWindow();
    EXPECT_TRUE(window.tmrAnimate->isActive());
    EXPECT_EQ(window.tmrAnimate->interval(), 8);
    window.pnlSide->resize(300, window.pnlSide->height());

    window.BitBtn_PinClick(window.BitBtn_Pin);
    EXPECT_EQ(Tag(window.BitBtn_Pin), 1);
    EXPECT_FALSE(window.tmrAnimate->isActive());
    EXPECT_EQ(window.pnlSide->width(), 300) << "pinned at whatever width it had";

    window.BitBtn_PinClick(window.BitBtn_Pin);
    EXPECT_EQ(Tag(window.BitBtn_Pin), 0);
    EXPECT_TRUE(window.tmrAnimate->isActive());
    EXPECT_EQ(window.pnlSide->width(), 0);
}

TEST_F(SidePanelTest, PinSitsAboveTheSecondAutoHeader)
{
    WriteCameras(kTwoCameras);
    TForm1& window = CreateWindow();
    EXPECT_EQ(window.BitBtn_Pin->pos(), QPoint(530, 10));
}

} // namespace
} // namespace lensorva::test
