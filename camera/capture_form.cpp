// Starting and stopping the capture stream.
#include "app/Unit1.h"

#include "camera/camera_combo_box.h"
#include "camera/capture_request.h"
#include "camera/format_item.h"
#include "camera/format_list_box.h"
#include "platform/capture_stream.h"
#include "platform/tick_count.h"

#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

namespace lensorva {

void TForm1::Action_StartExecute(QObject*)
{
    const int selected = lbDetail->ItemIndex();
    if (selected < 0) {
        ShowMessage(QStringLiteral("請先從列表中選擇一個解析度"));
        return;
    }
    const ParsedFormat format = ParseFormatItem(lbDetail->item(selected)->text());

    // An open stream holds the device the new one may need: stop it first.
    if (FCapture)
        btnStopClick(nullptr);

    FCapture = FBackend->openCapture(cbCamera->currentIndex());
    if (!FCapture) {
        // Both selections are cleared as before; the log says which camera and why.
        const QString reason = QString::fromStdString(FBackend->openFailure());
        AddLog(QStringLiteral("Cannot start camera: ") + cbCamera->currentText() +
               (reason.isEmpty() ? QString() : QStringLiteral(" (") + reason + QStringLiteral(")")));
        {
            const QSignalBlocker blocker(cbCamera);
            cbCamera->setCurrentIndex(-1);
        }
        lbDetail->SetItemIndex(-1);
        Timer1->stop();
        return;
    }
    RequestCaptureFormat(*FCapture, format);
    StartFrameWork(); // listens for frames before the stream has any
    FCapture->start();

    // The first interval is measured from here; a stale tick count from an
    // earlier run would make it meaningless.
    FFrameTiming.Restart(GetTickCount());
    FLastTickError.clear();
    Timer1->start();
    btnStart->setEnabled(false);
    btnStop->setEnabled(true);
    SaveSettings();
}

void TForm1::btnStopClick(QObject*)
{
    Timer1->stop();
    StopFrameWork();
    // Destroying the stream ends its capture thread, then releases the device.
    FCapture.reset();
    FFrame.release();
    btnStart->setEnabled(true);
    btnStop->setEnabled(false);
}

} // namespace lensorva
