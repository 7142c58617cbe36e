#pragma once

#include "camera/camera_combo_box.h"
#include "camera/format_list_box.h"
#include "platform/capture_stream.h"
#include "platform/simulated/simulated_stream.h"
#include "support/window_fixture.h"

#include <QTimer>

#include <deque>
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

// A stream that hands out exactly what the test queued, one entry per tick:
// a frame, "no new frame yet" or the end of the stream; nothing queued is "no new frame".
class ScriptedStream : public ICaptureStream {
public:
    using Entry = std::variant<cv::Mat, FrameResult>;
    std::deque<Entry> script;

    void setProperty(int, double) override {}
    void start() override {}
    FrameResult takeFrame(cv::Mat& frame) override
    {
        if (script.empty())
            return FrameResult::NoNewFrame;
        Entry entry = std::move(script.front());
        script.pop_front();
        if (auto* result = std::get_if<FrameResult>(&entry))
            return *result;
        frame = std::get<cv::Mat>(entry);
        return FrameResult::Frame;
    }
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
        if (form->cbCamera->currentIndex() != camera) {
            form->cbCamera->setCurrentIndex(camera);
            emit form->cbCamera->activated(camera);
        }
        form->lbDetail->SetItemIndex(format);
    }

    simulated::Stream& Stream() { return dynamic_cast<simulated::Stream&>(*form->FCapture); }

    // One timer tick that finds a new frame waiting (or the stream's end).
    void FrameTick()
    {
        ASSERT_TRUE(form->FCapture);
        ASSERT_TRUE(Stream().waitForFrame(std::chrono::seconds(5)));
        form->Timer1Timer();
    }

    ScriptedStream& InstallScriptedStream()
    {
        auto stream = std::make_unique<ScriptedStream>();
        ScriptedStream& scripted = *stream;
        form->FCapture = std::move(stream);
        form->Timer1->start();
        return scripted;
    }

    QStringList messages;
};

} // namespace lensorva::test
