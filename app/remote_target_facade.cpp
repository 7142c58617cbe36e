#include "app/remote_target_facade.h"

#include "app/form_options.h"
#include "camera/capture_controller.h"
#include "camera/control_panel_controller.h"
#include "camera/kept_values_controller.h"
#include "camera/format_list_box.h"
#include "camera/frame_rate_controller.h"
#include "processing/shown_frame.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QSlider>

namespace lensorva {

namespace {

QSlider* SliderOf(const ControlRows& rows, RemoteControlGroup group, int property)
{
    const auto row = static_cast<std::size_t>(property);
    return group == RemoteControlGroup::VideoProcAmp ? rows.videoProcAmpSliders.at(row)
                                                     : rows.cameraControlSliders.at(row);
}

QCheckBox* AutoBoxOf(const ControlRows& rows, RemoteControlGroup group, int property)
{
    const auto row = static_cast<std::size_t>(property);
    return group == RemoteControlGroup::VideoProcAmp ? rows.videoProcAmpBoxes.at(row)
                                                     : rows.cameraControlBoxes.at(row);
}

} // namespace

QStringList WindowRemoteTarget::FormatItems() const
{
    QStringList texts;
    for (int i = 0; i < FFormats.count(); ++i)
        texts << FFormats.item(i)->text();
    return texts;
}

void WindowRemoteTarget::SelectFormat(int index)
{
    FFormats.SetItemIndex(index);
}

void WindowRemoteTarget::StopCapture()
{
    FCapture.Stop();
}

void WindowRemoteTarget::StartCapture()
{
    FCapture.Start();
}

void WindowRemoteTarget::WriteControl(RemoteControlGroup group, int property, int value, bool automatic)
{
    if (group == RemoteControlGroup::VideoProcAmp)
        FPanel.SetVideoProcAmpValue(property, value, automatic);
    else
        FPanel.SetCameraControlValue(property, value, automatic);
}

void WindowRemoteTarget::WriteValueThenMoveSlider(RemoteControlGroup group, int property, int value)
{
    WriteControl(group, property, value, false);
    if (QSlider* slider = SliderOf(FPanel.Rows(), group, property))
        slider->setValue(value);
}

void WindowRemoteTarget::SetAutoBox(RemoteControlGroup group, int property, bool automatic)
{
    if (QCheckBox* box = AutoBoxOf(FPanel.Rows(), group, property))
        box->setChecked(automatic);
}

void WindowRemoteTarget::WriteAutoWithSliderValue(RemoteControlGroup group, int property, bool automatic)
{
    const QSlider* slider = SliderOf(FPanel.Rows(), group, property);
    WriteControl(group, property, slider ? slider->value() : 0, automatic);
}

void WindowRemoteTarget::ResetToDefaults()
{
    FPanel.ResetToDefault();
}

bool WindowRemoteTarget::SaveControlValues(const QString& path, QString& error)
{
    return FPanel.KeptValues().SaveControlValuesFile(path, error);
}

bool WindowRemoteTarget::LoadControlValues(const QString& path, QString& error)
{
    return FPanel.KeptValues().LoadControlValuesFile(path, error);
}

const cv::Mat& WindowRemoteTarget::ShownFrame() const
{
    return FFrames.Frame();
}

std::optional<int> WindowRemoteTarget::DeviceValue(RemoteControlGroup group, int property)
{
    const auto& controls = group == RemoteControlGroup::VideoProcAmp ? FPanel.VideoProcAmp() : FPanel.CameraControl();
    if (!controls)
        return std::nullopt;
    const std::optional<ControlState> state = controls->Get(property);
    return state ? std::optional<int>(state->Value) : std::nullopt;
}

std::optional<double> WindowRemoteTarget::SelectFrameRate(double framesPerSecond)
{
    if (!FRates)
        return std::nullopt;
    const std::optional<double> previous = FRates->ChosenRate();
    const std::optional<double> chosen = FRates->SelectNearest(framesPerSecond);
    if (!chosen)
        return std::nullopt;
    // A running capture takes the rate when it starts again, as a new resolution does.
    if (FCapture.Capturing() && previous != FRates->ChosenRate()) {
        FCapture.Stop();
        FCapture.Start();
        QCoreApplication::processEvents();
    }
    if (ICaptureStream* stream = FCapture.Capture())
        if (const auto running = stream->frameRate())
            return running;
    return chosen;
}

RemoteControlOptions RemoteOptionsFor(const TForm1Options& options)
{
    RemoteControlOptions remote;
    remote.StartServer = options.StartPipeServer;
    remote.PipeName = options.PipeName;
    remote.Server.Folder = options.PipeFolder;
    remote.Server.ClientTimeoutMs = options.PipeClientTimeoutMs;
    remote.Server.RetryDelayMs = options.PipeRetryDelayMs;
    return remote;
}

} // namespace lensorva
