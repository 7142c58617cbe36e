// SPDX-License-Identifier: GPL-3.0-or-later
#include "lensorva_process.h"
#include "support/image_codec.h"
#include "support/pictures.h"
#include "support/printers.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

namespace lensorva::test {
namespace {

// The camera the program sees: one camera "Cam A" at 60 fps with a 640x480 YUY2 and a 320x240 MJPG
// format, a Brightness range of -64 to 64 and an Exposure range of -11 to -2 with default -6. The
// tests below depend on these bounds for clamping and on the MJPG entry for the saved picture.
const char* const kCamera = R"({"cameras": [
  {"name": "Cam A", "fps": 60,
   "formats": [{"width": 640, "height": 480, "fourcc": "YUY2"}, {"width": 320, "height": 240, "fourcc": "MJPG"}],
   "video_proc_amp": {"Brightness": {"min": -64, "max": 64, "step": 1, "default": 0, "caps": 2}},
   "camera_control": {"Exposure": {"min": -11, "max": -2, "step": 1, "default": -6, "caps": 3}}}]})";

// Sends one request and returns the Status entries of its response. A missing response, or a
// response without a tick count, fails the test, but the helper still returns a list (empty when
// nothing came back), so callers go on to compare instead of crashing.
QStringList Statuses(const RunningLensorva& lensorva, const std::string& request)
{
    const std::optional<std::string> response = lensorva.Request(request);
    EXPECT_TRUE(response) << request;
    bool tick = false;
    const QStringList statuses = response ? ResponseStatuses(*response, &tick) : QStringList{};
    // The streamed message dereferences the response only when the expectation fails, and it can
    // only fail when a response exists.
    EXPECT_TRUE(!response || tick) << *response;
    return statuses;
}

TEST(RemoteControl, WritesControlsThroughTheProgram)
{
    RunningLensorva lensorva(kCamera);
    ASSERT_TRUE(lensorva.Started());
    // Remembers how long the trace already is, so only the writes caused by this request are
    // compared.
    const int before = lensorva.TraceLines().size();
    EXPECT_EQ(Statuses(lensorva, R"({"Brightness": 120, "AUTO_Exposure": "true"})"),
              QStringList{"OK: Parameters updated"});
    const QStringList writes = lensorva.TraceLines().mid(before);
    EXPECT_EQ(writes, (QStringList{"Cam A\tVideoProcAmp\t0\t64\t2", "Cam A\tCameraControl\t4\t-6\t1"}))
        << "one write a member: the value clamped before it reaches the camera; auto at the slider's position";
    // A fractional number for an integer control is refused with an Exception status, not rounded.
    EXPECT_EQ(Statuses(lensorva, R"({"Brightness": 1.5})"),
              QStringList{"Exception: '1.5' is not a valid integer value"});
}

TEST(RemoteControl, SwitchesTheResolutionAndSavesTheFrame)
{
    RunningLensorva lensorva(kCamera);
    ASSERT_TRUE(lensorva.Started());
    const QString path = lensorva.FilePath(QStringLiteral("shots/deeper/a.png"));
    // The two save members are kept as JSON text without braces, so they can be spliced into both
    // requests below.
    const std::string save = QStringLiteral(R"("save_path": "%1", "save file": "TRUE")").arg(path).toStdString();
    EXPECT_EQ(Statuses(lensorva, "{" + save + "}"),
              (QStringList{"Error: Frame Capture failed", "OK: Parameters updated"}))
        << "no capture runs yet";
    // With a resolution and a delay, the request runs the batch step, whose capture is what gets
    // saved. Each step reports its own status, and the parameter update comes last.
    EXPECT_EQ(Statuses(lensorva, R"({"Resolution": "320x240", "delay_seconds": 0.5, )" + save + "}"),
              (QStringList{"OK: Batch process completed", "OK: Parameters updated"}));
    EXPECT_TRUE(ShowsJpegPattern(test::ReadImage(path), 320, 240)) << "320x240 is the camera's MJPG";

    const QString unwritable = lensorva.FilePath(QStringLiteral("shots/a.xyz"));
    // Here "save file" is a JSON true, where the request above sent the string "TRUE". The failed
    // save does not stop the COPY command, and each outcome is listed in order.
    EXPECT_EQ(Statuses(lensorva, QStringLiteral(R"({"save_path": "%1", "save file": true, "command": "COPY"})")
                                     .arg(unwritable)
                                     .toStdString()),
              (QStringList{"Error: Image save failed", "OK: Image copied to clipboard", "OK: Parameters updated"}));
}

} // namespace
} // namespace lensorva::test
