// The window's view and export entries, handed to the view controller.
#include "app/Unit1.h"

#include "view/view_controller.h"

namespace lensorva {

void TForm1::FormMouseWheel(QObject*, Qt::MouseButtons Shift, int WheelDelta, const QPoint& MousePos, bool& Handled)
{
    Handled = FView->Wheel(Shift, WheelDelta, MousePos) || Handled;
}

void TForm1::image1DragOver(QObject* Sender, QObject*, int X, int Y, TDragState State, bool&)
{
    FView->DragOver(Sender, X, Y, State);
}

void TForm1::image1MouseMove(QObject*, Qt::MouseButtons, int X, int Y)
{
    FView->MouseMove(X, Y);
}

void TForm1::FormKeyUp(QObject*, int Key, Qt::KeyboardModifiers Shift)
{
    FView->KeyUp(Key, Shift);
}

void TForm1::SaveImage1Click(QObject*)
{
    FView->SavePicture();
}

void TForm1::CopyImagetoClipboard1Click(QObject*)
{
    FView->CopyPicture();
}

} // namespace lensorva
