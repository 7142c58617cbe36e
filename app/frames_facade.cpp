// Capture and the frame loop: the window's handlers that forward to their controllers.
#include "app/Unit1.h"

#include "app/image_menu.h"
#include "app/wiring.h"
#include "camera/capture_controller.h"
#include "processing/frame_loop.h"

namespace lensorva {

void TForm1::Action_StartExecute(QObject*)
{
    FControllers->capture().Start();
}

void TForm1::btnStopClick(QObject*)
{
    FControllers->capture().Stop();
}

void TForm1::Timer1Timer()
{
    FControllers->frames().Tick();
}

void TForm1::Normal1Click(QObject* Sender)
{
    FControllers->viewModes().OrientationItemClick(Sender);
}

void TForm1::NormalColor1Click(QObject* Sender)
{
    FControllers->viewModes().FilterItemClick(Sender);
}

} // namespace lensorva
