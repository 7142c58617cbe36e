// The one-click close-up preset of the Image menu.
#include "app/Unit1.h"

#include "camera/camera_combo_box.h"
#include "camera/format_list_box.h"
#include "camera/preset.h"

#include <QCoreApplication>
#include <QSlider>
#include <QThread>

#include <exception>

namespace lensorva {

void TForm1::PresetPause(int Milliseconds)
{
    if (FOptions.Pause)
        FOptions.Pause(Milliseconds);
    else
        QThread::msleep(static_cast<unsigned long>(std::max(0, Milliseconds)));
    // Frame ticks and requests handed over by other threads run here, in the middle.
    QCoreApplication::processEvents();
}

void TForm1::Action_One_click_PimpleExecute(QObject*)
{
    // Reached from the menu: an error goes to the operator, never into Qt's event loop.
    try {
        if (!N7->isChecked()) {
            Normal1Click(Normal1);
            NormalColor1->setChecked(true);
            NormalColor1Click(NormalColor1);
            Action_Reset_to_DefaultExecute(nullptr);
            return;
        }
        if (!FVideoProcAmp)
            return;
        const int camera = IndexOfEntry(*cbCamera, QString::fromLatin1(kPresetCameraName));
        if (camera >= 0 && camera != cbCamera->currentIndex()) {
            cbCamera->setCurrentIndex(camera);
            cbCameraChange(cbCamera);
            PresetPause(kPresetPauseMs);
            PresetPause(kPresetPauseMs);
            lbDetail->SetItemIndex(IndexOfEntry(*lbDetail, QString::fromLatin1(kPresetFormatItem)));
            lbDetailDblClick(lbDetail);
        }
        if (camera < 0) {
            AppendRawLog(QStringLiteral("Currently this feature only support Logitech Brio"));
            return;
        }
        Normal1Click(Mirror1);
        AppendRawLog(QStringLiteral("Bingo Logitech Brio found !! resolution idx_r->") +
                     QString::number(IndexOfEntry(*lbDetail, QString::fromLatin1(kPresetFormatItem))));
        TrackBars_CameraControl[kPresetFocusIndex]->setValue(kPresetFocusPosition);
    } catch (const std::exception& error) {
        ShowMessage(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowMessage(QStringLiteral("Unknown error"));
    }
}

} // namespace lensorva
