// SPDX-License-Identifier: GPL-3.0-or-later
// Capture and the frame loop: the window's handlers that forward to their controllers.
#include "app/Unit1.h"

#include "app/image_menu.h"
#include "app/wiring.h"
#include "camera/capture_controller.h"
#include "processing/frame_loop.h"

namespace lensorva {

void TForm1::Action_StartExecute(QObject*)
{
    FControllers->Capture().Start();
}

void TForm1::btnStopClick(QObject*)
{
    FControllers->Capture().Stop();
}

void TForm1::Timer1Timer()
{
    FControllers->Frames().Tick();
}

void TForm1::Normal1Click(QObject* Sender)
{
    FControllers->ViewModes().OrientationItemClick(Sender);
}

void TForm1::NormalColor1Click(QObject* Sender)
{
    FControllers->ViewModes().FilterItemClick(Sender);
}

} // namespace lensorva
