// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/remote_target_facade.h"

#include "app/form_options.h"
#include "camera/capture_controller.h"
#include "camera/control_panel_controller.h"
#include "camera/format_list_box.h"
#include "camera/frame_rate_controller.h"
#include "camera/kept_values_controller.h"
#include "processing/shown_frame.h"

#include <QCoreApplication>

namespace lensorva {

QStringList WindowRemoteTarget::FormatItems() const
{
    QStringList texts;
    // The texts keep the list's order, so an index into them is the one SelectFormat takes.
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

void WindowRemoteTarget::WriteValue(RemoteControlGroup group, int property, int value)
{
    // The group becomes a flag: CameraControl selects the camera-control rows, and any other group
    // the other set.
    FPanel.ApplyRowValue(group == RemoteControlGroup::CameraControl, property, value);
}

void WindowRemoteTarget::WriteAutoMode(RemoteControlGroup group, int property, bool automatic)
{
    FPanel.ApplyRowMode(group == RemoteControlGroup::CameraControl, property, automatic);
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

std::optional<ControlState> WindowRemoteTarget::DeviceState(RemoteControlGroup group, int property)
{
    // VideoProcAmp reads that group and any other group reads camera control; a missing control
    // set gives nullopt.
    const auto& controls = group == RemoteControlGroup::VideoProcAmp ? FPanel.VideoProcAmp() : FPanel.CameraControl();
    return controls ? controls->Get(property) : std::nullopt;
}

bool WindowRemoteTarget::BoundCameraGone()
{
    // Only a bound camera whose id is not empty and which is no longer connected counts as gone;
    // no bound camera is never gone.
    return FPanel.BoundCameraId() != std::string() && !FPanel.BoundCameraConnected();
}

std::optional<double> WindowRemoteTarget::SelectFrameRate(double framesPerSecond)
{
    // Without SetFrameRates no rate can be chosen, so the reply is nullopt.
    if (!FRates)
        return std::nullopt;
    // The earlier choice is kept so the capture restarts only when the nearest rate differs from
    // it.
    const std::optional<double> previous = FRates->ChosenRate();
    const std::optional<double> chosen = FRates->SelectNearest(framesPerSecond);
    if (!chosen)
        return std::nullopt;
    // A running capture takes the rate when it starts again, as a new resolution does.
    if (FCapture.Capturing() && previous != FRates->ChosenRate()) {
        FCapture.Stop();
        FCapture.Start();
        // Pending events are run after the restart and before the running stream's rate is read
        // below.
        QCoreApplication::processEvents();
    }
    // The rate the stream reports it runs at is preferred; the chosen nearest rate is returned
    // only when no stream or no reported rate exists.
    if (ICaptureStream* stream = FCapture.Capture())
        if (const auto running = stream->FrameRate())
            return running;
    return chosen;
}

// Only the pipe settings are copied; everything else keeps RemoteControlOptions' defaults.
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
