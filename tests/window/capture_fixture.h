// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "camera/camera_combo_box.h"
#include "camera/capture_controller.h"
#include "camera/format_list_box.h"
#include "platform/capture_stream.h"
#include "platform/simulated/simulated_stream.h"
#include "processing/frame_loop.h"
#include "support/window_fixture.h"
#include "support/window_parts.h"
#include "support/window_widgets.h"

#include <QTimer>

#include <deque>
#include <mutex>
#include <optional>
#include <variant>

namespace lensorva::test {

// Small, fast simulated cameras: frames come every 5 ms and cost little.
inline constexpr const char* kSmallCameras = R"({"cameras": [
  {"name": "Small Cam", "fps": 200,
   "formats": [{"width": 160, "height": 120, "fourcc": "MJPG"},
               {"width": 48, "height": 32, "fourcc": "RGB24"},
               {"width": 48, "height": 30, "fourcc": "YUY2"}]},
  {"name": "Busy Cam", "busy": true,
   "formats": [{"width": 16, "height": 8, "fourcc": "YUY2"}]},
  {"name": "Other Cam", "fps": 200,
   "formats": [{"width": 24, "height": 16, "fourcc": "YUY2"}, {"width": 8, "height": 8, "fourcc": "MJPG"}]}
]})";

// A stream that hands out exactly what the test queued, one entry per take: a
// frame, "no new frame yet" or the end of the stream; nothing queued is "no new
// frame". The frame worker takes from another thread, so the queue has a lock.
class ScriptedStream : public ICaptureStream {
public:
    using Entry = std::variant<cv::Mat, FrameResult>;
    class Script {
    public:
        void push_back(Entry entry)
        {
            const std::lock_guard lock(mutex_);
            entries_.push_back(std::move(entry));
        }
        std::optional<Entry> pop_front()
        {
            const std::lock_guard lock(mutex_);
            if (entries_.empty())
                return std::nullopt;
            Entry entry = std::move(entries_.front());
            entries_.pop_front();
            return entry;
        }

    private:
        std::mutex mutex_;
        std::deque<Entry> entries_;
    };
    Script script;

    void Configure(const StreamConfig&) override { }
    void SetFrameReadyCallback(std::function<void()> callback) override { ready_ = std::move(callback); }
    void Start() override { }
    // What a capture thread does when a frame arrives.
    void Announce()
    {
        if (ready_)
            ready_();
    }
    using ICaptureStream::TakeFrame;
    FrameResult TakeFrame(cv::Mat& frame, FrameStamp&) override
    {
        std::optional<Entry> entry = script.pop_front();
        if (!entry)
            return FrameResult::NoNewFrame;
        if (auto* result = std::get_if<FrameResult>(&*entry))
            return *result;
        frame = std::get<cv::Mat>(*entry);
        return FrameResult::Frame;
    }

private:
    std::function<void()> ready_;
};

class CaptureWindowTest : public WindowTest {
protected:
    TForm1& CreateCaptureWindow(const char* cameras = kSmallCameras)
    {
        WriteCameras(cameras);
        TForm1Options options = DefaultOptions();
        options.ShowMessage = [this](const QString& text) { messages << text; };
        return CreateWindow(options);
    }

    // Picks a camera as the operator does (its formats are listed), then a format.
    void Choose(int camera, int format)
    {
        if (Widget<TCameraComboBox>(*form, "cbCamera")->currentIndex() != camera) {
            Widget<TCameraComboBox>(*form, "cbCamera")->setCurrentIndex(camera);
            emit Widget<TCameraComboBox>(*form, "cbCamera")->activated(camera);
        }
        Widget<TFormatListBox>(*form, "lbDetail")->SetItemIndex(format);
    }

    simulated::Stream& Stream() { return dynamic_cast<simulated::Stream&>(*Part<CaptureController>(*form).Capture()); }

    // One tick of the window that finds a finished frame waiting (or the stream's end).
    void FrameTick()
    {
        ASSERT_TRUE(Part<CaptureController>(*form).Capture());
        ASSERT_TRUE(Part<FrameLoop>(*form).Worker());
        ASSERT_TRUE(Part<FrameLoop>(*form).Worker()->WaitForFinished(std::chrono::seconds(5)));
        form->Timer1Timer();
    }

    // Replaces the window's stream by a scripted one and runs the frame work on it.
    ScriptedStream& InstallScriptedStream()
    {
        auto stream = std::make_unique<ScriptedStream>();
        ScriptedStream& scripted = *stream;
        Part<CaptureController>(*form).ReplaceStream(std::move(stream));
        Widget<QTimer>(*form, "Timer1")->start();
        scripted_ = &scripted;
        return scripted;
    }

    // The scripted stream announces a frame: the worker takes the next entry and
    // acts on it, then the window ticks.
    void Tick()
    {
        ASSERT_TRUE(scripted_ && Part<FrameLoop>(*form).Worker());
        scripted_->Announce();
        ASSERT_TRUE(Part<FrameLoop>(*form).Worker()->WaitUntilIdle(std::chrono::seconds(5)));
        form->Timer1Timer();
    }

    QStringList messages;

private:
    ScriptedStream* scripted_ = nullptr;
};

} // namespace lensorva::test
