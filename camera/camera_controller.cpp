// SPDX-License-Identifier: GPL-3.0-or-later
// The camera list and the format list.
#include "camera/camera_controller.h"

#include "camera/arrival_scheduler.h"
#include "camera/bound_controls.h"
#include "camera/camera_combo_box.h"
#include "camera/capture_control.h"
#include "camera/format_item.h"
#include "camera/format_list_box.h"
#include "platform/camera_backend.h"
#include "platform/device_monitor.h"
#include "platform/log_sink.h"
#include "platform/reported_errors.h"

#include <QThread>

#include <algorithm>

namespace lensorva {

// Every collaborator is held by reference and not owned, so each must outlive the controller; the
// list signals are wired once, here.
CameraController::CameraController(ICameraBackend& backend, ILogSink& log, TCameraComboBox& cbCamera,
                                   TFormatListBox& lbDetail, CameraDelays delays, ICaptureControl& capture,
                                   IBoundControls& controls, ICameraSession& session, QObject* parent)
    : QObject(parent), FBackend(backend), FLog(log), FCbCamera(cbCamera), FLbDetail(lbDetail), FDelays(delays),
      FCapture(capture), FControls(controls), FSession(session)
{
    setObjectName(QStringLiteral("CameraController"));
    ConnectLists();
}

CameraController::~CameraController() = default;

void CameraController::ConnectLists()
{
    // Each operator handler runs inside RunReportingErrors with FLog rather than being called
    // bare.
    connect(&FCbCamera, &TCameraComboBox::Change, this,
            [this] { RunReportingErrors(FLog, [this] { cbCameraChange(); }); });
    connect(&FLbDetail, &TFormatListBox::DblClick, this,
            [this] { RunReportingErrors(FLog, [this] { lbDetailDblClick(); }); });
    connect(&FLbDetail, &TFormatListBox::KeyUp, this,
            [this](int key) { RunReportingErrors(FLog, [this, key] { lbDetailKeyUp(key); }); });
    // A single click never switches format: while capturing, clicking any row other than the one
    // capture started on (FStartedRow, set by CaptureStarted) only raises a hint.
    connect(&FLbDetail, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (FCapture.Capturing() && FLbDetail.row(item) != FStartedRow)
            emit FormatHint(tr("Double-click or press Enter to switch to this format"));
    });
}

// Names and ids come from two separate backend reads. Queued backend errors are moved into the
// log, and the entries are added with the list's signals blocked, so selecting the first entry is
// not an operator pick. FMissingId is emptied before the count is announced.
void CameraController::EnumerateCameras()
{
    FCbCamera.ClearEntries();
    const std::vector<std::string> names = FBackend.CameraNames();
    FListedIds = FBackend.CameraIds();
    // Pads or cuts the ids to one per name: with 3 names and 2 ids, the third camera gets an empty
    // id, which PositionOf never matches.
    FListedIds.resize(names.size()); // a list that changed between the two reads tells no camera apart
    while (auto error = FBackend.TakeError())
        FLog.AddLog(QString::fromStdString(*error));
    {
        const QSignalBlocker blocker(FCbCamera);
        for (const std::string& name : names)
            FCbCamera.addItem(QString::fromStdString(name));
        if (FCbCamera.count() > 0)
            FCbCamera.setCurrentIndex(0);
    }
    FMissingId.clear();
    emit CamerasListed(FCbCamera.count());
}

// Falls back to FMissingId when nothing is selected or the position has no listed id.
std::string CameraController::SelectedId() const
{
    const int index = FCbCamera.currentIndex();
    if (index >= 0 && static_cast<size_t>(index) < FListedIds.size())
        return FListedIds[static_cast<size_t>(index)];
    return FMissingId;
}

int CameraController::PositionOf(const std::string& id)
{
    if (id.empty())
        return -1;
    const auto found = std::find(FListedIds.begin(), FListedIds.end(), id);
    return found == FListedIds.end() ? -1 : static_cast<int>(found - FListedIds.begin());
}

// The selected camera is followed by id. If camera B was at 0 and A is plugged in ahead of it, B
// is found at 1. If B is gone, the old position is kept while it is still in range; otherwise the
// first entry from EnumerateCameras stays.
void CameraController::Action_EnumExecute()
{
    const int previous = FCbCamera.currentIndex();
    const std::string followed = SelectedId();
    EnumerateCameras();
    // A camera plugged in ahead of the selected one moves it down the list: follow it.
    int chosen = PositionOf(followed);
    if (chosen < 0 && previous >= 0 && previous < FCbCamera.count())
        chosen = previous;
    // Set with signals blocked so cbCameraChange does not run. Formats and controls are reloaded
    // directly below, and capture is neither stopped nor restarted.
    if (chosen >= 0) {
        const QSignalBlocker blocker(FCbCamera);
        FCbCamera.setCurrentIndex(chosen);
    }
    const int selected = FCbCamera.currentIndex();
    if (selected >= 0) {
        ListCameraFormats(selected);
        FControls.LoadCameraControls(selected);
    }
}

// The order is stop, wait, list formats, load controls, start. The max(0, …) turns a negative
// delay into 0 before the unsigned cast, so it cannot wrap to a huge sleep.
void CameraController::cbCameraChange()
{
    if (FCapture.Capturing()) {
        FCapture.Stop();
        // Give the driver time to let go of the device before the next camera is opened.
        QThread::msleep(static_cast<unsigned long>(std::max(0, FDelays.cameraSwitchMs)));
    }
    const int index = FCbCamera.currentIndex();
    ListCameraFormats(index);
    FControls.LoadCameraControls(index);
    FSession.StartWithSavedResolution();
}

// Index -1 leaves the format list empty; a filled list ends with no item selected.
void CameraController::ListCameraFormats(int Index)
{
    FLbDetail.clear();
    if (Index < 0)
        return;
    for (const CameraFormat& format : FBackend.Formats(Index))
        FLbDetail.addItem(FormatItemText(format));
    FLbDetail.SetItemIndex(-1);
}

// Capture is always restarted, even with no format chosen; the log gets the row (-1 for none),
// then its text.
void CameraController::lbDetailDblClick()
{
    if (FCapture.Capturing())
        FCapture.Stop();
    FCapture.Start();
    const int index = FLbDetail.ItemIndex();
    FLog.AppendRawLog(QString::number(index));
    if (index >= 0)
        FLog.AppendRawLog(FLbDetail.item(index)->text());
}

void CameraController::CaptureStarted()
{
    FStartedRow = FLbDetail.ItemIndex();
}

void CameraController::lbDetailKeyUp(int Key)
{
    if (Key == VK_RETURN)
        lbDetailDblClick();
}

// Selecting from code raises no Change, so the camera change is run explicitly here.
void CameraController::SwitchCamera(int index)
{
    // As the operator's pick: the selection is followed wherever the camera goes.
    FCbCamera.setCurrentIndex(index);
    cbCameraChange();
}

void CameraController::StartFormat(int index)
{
    FLbDetail.SetItemIndex(index);
    lbDetailDblClick();
}

} // namespace lensorva
