// Starting and stopping the capture stream.
#include "app/Unit1.h"

#include "platform/capture_stream.h"

#include <QPushButton>
#include <QTimer>

namespace lensorva {

void TForm1::Action_StartExecute(QObject*) {}

void TForm1::btnStopClick(QObject*)
{
    Timer1->stop();
    FCapture.reset();
    FFrame.release();
    btnStart->setEnabled(true);
    btnStop->setEnabled(false);
}

} // namespace lensorva
