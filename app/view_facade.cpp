// SPDX-License-Identifier: GPL-3.0-or-later
// The window's view and export entries, handed to the view controller.
#include "app/Unit1.h"

#include "app/wiring.h"
#include "view/snapshot_controller.h"
#include "view/view_controller.h"

namespace lensorva {

void TForm1::image1DragOver(QObject* Sender, QObject*, int X, int Y, TDragState State, bool&)
{
    FControllers->View().DragOver(Sender, X, Y, State);
}

void TForm1::FormKeyUp(QObject*, int Key, Qt::KeyboardModifiers Shift)
{
    FControllers->View().KeyUp(Key, Shift);
}

void TForm1::SaveImage1Click(QObject*)
{
    FControllers->Snapshots().SaveImage();
}

void TForm1::CopyImagetoClipboard1Click(QObject*)
{
    FControllers->View().CopyPicture();
}

} // namespace lensorva
