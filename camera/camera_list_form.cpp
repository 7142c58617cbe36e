// Camera list and format list of the main window.
#include "app/Unit1.h"

#include "camera/camera_combo_box.h"
#include "camera/capture_controller.h"
#include "camera/format_item.h"
#include "camera/format_list_box.h"

#include <QThread>

namespace lensorva {

// Backend errors are drained until takeError yields nothing, so every pending one is logged. The
// list is filled with signals blocked, so selecting the first camera raises no change. When no
// camera is listed, the text shown before filling is put back.
void TForm1::EnumerateCameras()
{
    cbCamera->ClearEntries();
    const std::vector<std::string> names = FBackend->cameraNames();
    while (auto error = FBackend->takeError())
        AddLog(QString::fromStdString(*error));
    {
        const QSignalBlocker blocker(cbCamera);
        const QString text = cbCamera->currentText();
        for (const std::string& name : names)
            cbCamera->addItem(QString::fromStdString(name));
        if (cbCamera->count() > 0)
            cbCamera->setCurrentIndex(0);
        else
            cbCamera->setEditText(text);
    }
}

// The previous position is kept, not the camera, and only while it is still in range. Example:
// position 2 with two cameras now listed falls back to 0, the one EnumerateCameras chose. With
// nothing selected, neither formats nor controls are loaded.
void TForm1::Action_EnumExecute(QObject*)
{
    const int previous = cbCamera->currentIndex();
    EnumerateCameras();
    if (previous >= 0 && previous < cbCamera->count()) {
        const QSignalBlocker blocker(cbCamera);
        cbCamera->setCurrentIndex(previous);
    }
    const int selected = cbCamera->currentIndex();
    if (selected >= 0) {
        ListCameraFormats(selected);
        LoadCameraControls(selected);
    }
}

void TForm1::Device2Click(QObject* Sender)
{
    Action_EnumExecute(Sender);
}

// The sleep blocks the calling thread for the configured delay, clamped at zero. At index -1,
// ListCameraFormats leaves the format list empty.
void TForm1::cbCameraChange(QObject*)
{
    if (FCaptureCtl->Capturing()) {
        btnStopClick(nullptr);
        // Give the driver time to let go of the device before the next camera is opened.
        QThread::msleep(static_cast<unsigned long>(std::max(0, FOptions.CameraSwitchDelayMs)));
    }
    const int index = cbCamera->currentIndex();
    ListCameraFormats(index);
    LoadCameraControls(index);
    StartWithSavedResolution();
}

void TForm1::ListCameraFormats(int Index)
{
    lbDetail->clear();
    // -1 means no camera, so the list stays empty.
    if (Index < 0)
        return;
    for (const CameraFormat& format : FBackend->formats(Index))
        lbDetail->addItem(FormatItemText(format));
    // No format is preselected, so starting needs an explicit choice.
    lbDetail->SetItemIndex(-1);
}

void TForm1::lbDetailDblClick(QObject*)
{
    if (FCaptureCtl->Capturing())
        btnStopClick(nullptr);
    // The list is passed as the sender. The position is logged even when it is -1, in which case
    // no text is logged.
    Action_StartExecute(lbDetail);
    const int index = lbDetail->ItemIndex();
    AppendRawLog(QString::number(index));
    if (index >= 0)
        AppendRawLog(lbDetail->item(index)->text());
}

void TForm1::lbDetailKeyUp(QObject* Sender, int Key, Qt::KeyboardModifiers)
{
    // Return does the same as a double-click; modifiers are ignored.
    if (Key == VK_RETURN)
        lbDetailDblClick(Sender);
}

} // namespace lensorva
