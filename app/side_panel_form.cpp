// SPDX-License-Identifier: GPL-3.0-or-later
// The sliding side panel and its pin.
#include "app/Unit1.h"

#include "app/client_area.h"
#include "app/image_list.h"
#include "app/pointer_position.h"
#include "app/side_panel.h"
#include "app/side_panel_control.h"
#include "app/tag.h"
#include "platform/tick_count.h"

#include <QFrame>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

namespace lensorva {

void TForm1::tmrAnimateTimer()
{
    // The cached pointer position is used, with GetTickCount as its millisecond clock.
    const QPoint global = FPointer->Pos(GetTickCount());
    // The client point is mapped from the same global point, so both describe one pointer
    // position.
    SideTargetWidth = FSidePanel->Target(global, FClientArea->mapFromGlobal(global), FClientArea->height());
    const int width = NextSidePanelWidth(pnlSide->width(), SideTargetWidth);
    if (width != pnlSide->width())
        pnlSide->resize(width, pnlSide->height());
    PlaceSidePanel();
    // Arrival means this step reached the target, for example width 550 towards 600 steps to 600,
    // which lets quiet ticks accumulate towards the resting interval.
    FSidePanel->TickDone(width == SideTargetWidth);
}

void TForm1::BitBtn_PinClick(QObject*)
{
    // XOR with 1 flips the tag between 0 and 1; 1 means pinned, which stops the animation and
    // leaves the panel at its current width.
    SetTag(BitBtn_Pin, Tag(BitBtn_Pin) ^ 1);
    if (Tag(BitBtn_Pin) == 1) {
        BitBtn_Pin->setIcon(ImageList1Icon(4));
        tmrAnimate->stop();
    } else {
        BitBtn_Pin->setIcon(ImageList1Icon(5));
        FSidePanel->Wake();
        tmrAnimate->start();
        // Unpinning collapses the panel to 0 at once, and the restarted animation lets the pointer
        // or the key open it again.
        pnlSide->resize(0, pnlSide->height());
        PlaceSidePanel();
    }
}

} // namespace lensorva
