// Capture and the frame loop: their controllers, wired to the camera and format
// lists and the settings, and the window's handlers that forward to them.
#include "app/Unit1.h"

#include "app/client_area.h"
#include "app/frame_rate_hooks.h"
#include "app/settings_paths.h"
#include "app/status_bar.h"
#include "camera/camera_combo_box.h"
#include "camera/capture_controller.h"
#include "camera/format_list_box.h"
#include "processing/frame_loop.h"
#include "view/view_controller.h"
#include "app/settings_paths.h"
#include "view/measurements_controller.h"

#include <QSignalBlocker>

namespace lensorva {

void TForm1::CreateFrameControllers()
{
    FrameLoopHooks frameHooks;
    frameHooks.StreamEnded = [this](const std::optional<StreamEnd>& end) { FCaptureCtl->StreamEnded(end); };
    frameHooks.StreamChecked = [this](uint64_t damagedFrames, const std::vector<StreamNotice>& notices) {
        FCaptureCtl->StreamChecked(damagedFrames, notices);
    };
    FFrameLoop = std::make_unique<FrameLoop>(*Timer1, *Image2, *FBackend, *FView, *StatusBar1, *this,
                                             std::move(frameHooks), this);

    CaptureHooks captureHooks;
    captureHooks.CameraIndex = [this] { return cbCamera->currentIndex(); };
    captureHooks.CameraName = [this] { return cbCamera->currentText(); };
    captureHooks.ChosenFormat = [this]() -> std::optional<QString> {
        const int selected = lbDetail->ItemIndex();
        if (selected < 0)
            return std::nullopt;
        return lbDetail->item(selected)->text();
    };
    captureHooks.ClearChoice = [this] {
        {
            const QSignalBlocker blocker(cbCamera);
            cbCamera->setCurrentIndex(-1);
        }
        lbDetail->SetItemIndex(-1);
    };
    captureHooks.SaveSettings = [this] { SaveSettings(); };
    captureHooks.ChosenFrameRate = [this] { return FFrameRates ? FFrameRates->ChosenRate() : std::nullopt; };
    FCaptureCtl = std::make_unique<CaptureController>(*FBackend, *FFrameLoop, *btnStart, *btnStop, *this,
                                                      std::move(captureHooks), this);
    FMeasurements = std::make_unique<MeasurementsController>(*Image2, *ScrollBox1, *image1, *FFrameLoop,
                                                             SettingsFilePath(FOptions), this);
    FFrameRates = std::make_unique<FrameRateController>(
        *FBackend, *this, *FClientArea,
        WindowFrameRateHooks(*FBackend, *cbCamera, *lbDetail, *FCaptureCtl, [this] { return SettingsFilePath(FOptions); }),
        this);
    ListRatesOnFormatChange(*FFrameRates, *lbDetail);
}

void TForm1::Action_StartExecute(QObject*)
{
    FCaptureCtl->Start();
}

void TForm1::btnStopClick(QObject*)
{
    FCaptureCtl->Stop();
}

void TForm1::Timer1Timer()
{
    FFrameLoop->Tick();
}

void TForm1::Normal1Click(QObject* Sender)
{
    FFrameLoop->OrientationItemClick(Sender);
}

void TForm1::NormalColor1Click(QObject* Sender)
{
    FFrameLoop->FilterItemClick(Sender);
}

const cv::Mat& TForm1::Frame() const
{
    return FFrameLoop->Frame();
}

bool TForm1::Live() const
{
    return FFrameLoop->Live();
}

void TForm1::PauseLive()
{
    FFrameLoop->PauseLive();
}

void TForm1::ResumeLive()
{
    FFrameLoop->ResumeLive();
}

} // namespace lensorva
