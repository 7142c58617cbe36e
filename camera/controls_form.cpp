// The hardware controls of the selected camera and their panel.
#include "app/Unit1.h"

#include <QLabel>
#include <QToolButton>

namespace lensorva {

void TForm1::BuildControlPanel()
{
    Label1->move(240, 60);
    Label2->move(530, 60);
    BitBtn_Pin->setGeometry(Label2->x(), Label2->y() - 50, 34, 34);
}

void TForm1::LoadCameraControls(int) {}

void TForm1::SetVideoProcAmpValue(int, int, bool) {}

void TForm1::SetCameraControlValue(int, int, bool) {}

void TForm1::VideoProcAmpTrackBarChange(QObject*) {}

void TForm1::CameraControlTrackBarChange(QObject*) {}

void TForm1::VideoProcAmpAutoClick(QObject*) {}

void TForm1::CameraControlAutoClick(QObject*) {}

void TForm1::Action_Reset_to_DefaultExecute(QObject*) {}

void TForm1::Action_ShowNativePropertyDialogExecute(QObject*) {}

} // namespace lensorva
