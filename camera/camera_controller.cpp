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

CameraController::CameraController(ICameraBackend& backend, ILogSink& log, TCameraComboBox& cbCamera,
                                   TFormatListBox& lbDetail, CameraDelays delays, ICaptureControl& capture,
                                   IBoundControls& controls, ICameraSession& session, QObject* parent)
    : QObject(parent), backend_(backend), log_(log), cbCamera_(cbCamera), lbDetail_(lbDetail), delays_(delays),
      capture_(capture), controls_(controls), session_(session)
{
    setObjectName(QStringLiteral("CameraController"));
    connectLists();
}

CameraController::~CameraController() = default;

void CameraController::connectLists()
{
    // Taken whenever the selection changes, while the list matches the devices.
    connect(&cbCamera_, &QComboBox::currentIndexChanged, this, [this](int index) {
        RunReportingErrors(log_, [this, index] { selectedId_ = index >= 0 ? backend_.cameraId(index) : std::string(); });
    });
    connect(&cbCamera_, &TCameraComboBox::Change, this,
            [this] { RunReportingErrors(log_, [this] { cbCameraChange(); }); });
    connect(&lbDetail_, &TFormatListBox::DblClick, this,
            [this] { RunReportingErrors(log_, [this] { lbDetailDblClick(); }); });
    connect(&lbDetail_, &TFormatListBox::KeyUp, this,
            [this](int key) { RunReportingErrors(log_, [this, key] { lbDetailKeyUp(key); }); });
}

void CameraController::EnumerateCameras()
{
    cbCamera_.ClearEntries();
    const std::vector<std::string> names = backend_.cameraNames();
    while (auto error = backend_.takeError())
        log_.AddLog(QString::fromStdString(*error));
    {
        const QSignalBlocker blocker(cbCamera_);
        for (const std::string& name : names)
            cbCamera_.addItem(QString::fromStdString(name));
        if (cbCamera_.count() > 0)
            cbCamera_.setCurrentIndex(0);
    }
    selectedId_ = cbCamera_.currentIndex() >= 0 ? backend_.cameraId(cbCamera_.currentIndex()) : std::string();
}

int CameraController::positionOf(const std::string& id)
{
    if (id.empty())
        return -1;
    const std::vector<std::string> ids = backend_.cameraIds();
    const auto found = std::find(ids.begin(), ids.end(), id);
    const int position = found == ids.end() ? -1 : static_cast<int>(found - ids.begin());
    return position < cbCamera_.count() ? position : -1;
}

void CameraController::Action_EnumExecute()
{
    const int previous = cbCamera_.currentIndex();
    const std::string followed = selectedId_;
    EnumerateCameras();
    // A camera plugged in ahead of the selected one moves it down the list: follow it.
    int chosen = positionOf(followed);
    if (chosen < 0 && previous >= 0 && previous < cbCamera_.count())
        chosen = previous;
    if (chosen >= 0) {
        const QSignalBlocker blocker(cbCamera_);
        cbCamera_.setCurrentIndex(chosen);
        selectedId_ = backend_.cameraId(chosen);
    }
    const int selected = cbCamera_.currentIndex();
    if (selected >= 0) {
        ListCameraFormats(selected);
        controls_.LoadCameraControls(selected);
    }
}

void CameraController::cbCameraChange()
{
    if (capture_.Capturing()) {
        capture_.Stop();
        // Give the driver time to let go of the device before the next camera is opened.
        QThread::msleep(static_cast<unsigned long>(std::max(0, delays_.cameraSwitchMs)));
    }
    const int index = cbCamera_.currentIndex();
    ListCameraFormats(index);
    controls_.LoadCameraControls(index);
    session_.StartWithSavedResolution();
}

void CameraController::ListCameraFormats(int Index)
{
    lbDetail_.clear();
    if (Index < 0)
        return;
    for (const CameraFormat& format : backend_.formats(Index))
        lbDetail_.addItem(FormatItemText(format));
    lbDetail_.SetItemIndex(-1);
}

void CameraController::lbDetailDblClick()
{
    if (capture_.Capturing())
        capture_.Stop();
    capture_.Start();
    const int index = lbDetail_.ItemIndex();
    log_.AppendRawLog(QString::number(index));
    if (index >= 0)
        log_.AppendRawLog(lbDetail_.item(index)->text());
}

void CameraController::lbDetailKeyUp(int Key)
{
    if (Key == VK_RETURN)
        lbDetailDblClick();
}

void CameraController::switchCamera(int index)
{
    // As the operator's pick: the selection is followed wherever the camera goes.
    cbCamera_.setCurrentIndex(index);
    cbCameraChange();
}

void CameraController::startFormat(int index)
{
    lbDetail_.SetItemIndex(index);
    lbDetailDblClick();
}

} // namespace lensorva
