#include "app/remote_target_facade.h"

#include "app/Unit1.h"
#include "camera/format_list_box.h"
#include "processing/shown_frame.h"

#include <QCheckBox>
#include <QSlider>

namespace lensorva {

namespace {

QSlider* SliderOf(TForm1& window, RemoteControlGroup group, int property)
{
    const auto row = static_cast<std::size_t>(property);
    return group == RemoteControlGroup::VideoProcAmp ? window.TrackBars_VideoProcAmp.at(row)
                                                     : window.TrackBars_CameraControl.at(row);
}

QCheckBox* AutoBoxOf(TForm1& window, RemoteControlGroup group, int property)
{
    const auto row = static_cast<std::size_t>(property);
    return group == RemoteControlGroup::VideoProcAmp ? window.Checkbox_VideoProcAmp.at(row)
                                                     : window.Checkbox_CameraControl.at(row);
}

} // namespace

QStringList WindowRemoteTarget::FormatItems() const
{
    QStringList texts;
    for (int i = 0; i < FWindow.lbDetail->count(); ++i)
        texts << FWindow.lbDetail->item(i)->text();
    return texts;
}

void WindowRemoteTarget::SelectFormat(int index)
{
    FWindow.lbDetail->SetItemIndex(index);
}

void WindowRemoteTarget::StopCapture()
{
    FWindow.btnStopClick(&FWindow);
}

void WindowRemoteTarget::StartCapture()
{
    FWindow.Action_StartExecute(&FWindow);
}

void WindowRemoteTarget::WriteControl(RemoteControlGroup group, int property, int value, bool automatic)
{
    if (group == RemoteControlGroup::VideoProcAmp)
        FWindow.SetVideoProcAmpValue(property, value, automatic);
    else
        FWindow.SetCameraControlValue(property, value, automatic);
}

void WindowRemoteTarget::WriteValueThenMoveSlider(RemoteControlGroup group, int property, int value)
{
    WriteControl(group, property, value, false);
    if (QSlider* slider = SliderOf(FWindow, group, property))
        slider->setValue(value);
}

void WindowRemoteTarget::SetAutoBox(RemoteControlGroup group, int property, bool automatic)
{
    if (QCheckBox* box = AutoBoxOf(FWindow, group, property))
        box->setChecked(automatic);
}

void WindowRemoteTarget::WriteAutoWithSliderValue(RemoteControlGroup group, int property, bool automatic)
{
    const QSlider* slider = SliderOf(FWindow, group, property);
    WriteControl(group, property, slider ? slider->value() : 0, automatic);
}

void WindowRemoteTarget::ResetToDefaults()
{
    FWindow.Action_Reset_to_DefaultExecute(&FWindow);
}

bool WindowRemoteTarget::SaveControlValues(const QString& path, QString& error)
{
    return FWindow.SaveControlValuesFile(path, error);
}

bool WindowRemoteTarget::LoadControlValues(const QString& path, QString& error)
{
    return FWindow.LoadControlValuesFile(path, error);
}

const cv::Mat& WindowRemoteTarget::ShownFrame() const
{
    return FFrames.Frame();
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
