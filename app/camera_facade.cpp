// SPDX-License-Identifier: GPL-3.0-or-later
// The camera and format lists and hot-plug: the window's entries into their controller.
#include "app/Unit1.h"

#include "app/wiring.h"
#include "camera/camera_controller.h"

namespace lensorva {

void TForm1::Action_EnumExecute(QObject*)
{
    FControllers->Camera().Action_EnumExecute();
}
void TForm1::Device2Click(QObject*)
{
    FControllers->Camera().Action_EnumExecute();
}
void TForm1::cbCameraChange(QObject*)
{
    FControllers->Camera().cbCameraChange();
}
void TForm1::lbDetailDblClick(QObject*)
{
    FControllers->Camera().lbDetailDblClick();
}

void TForm1::RegisterUSBNotification()
{
    FControllers->Camera().RegisterUSBNotification();
}
void TForm1::WMDeviceChange(unsigned EventCode)
{
    FControllers->Camera().WMDeviceChange(EventCode);
}
void TForm1::RescanAfterArrival()
{
    FControllers->Camera().RescanAfterArrival();
}

} // namespace lensorva
