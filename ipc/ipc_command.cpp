// The commands of the remote control, executed by the window.
#include "app/Unit1.h"

#include "camera/control_catalogue.h"
#include "camera/format_list_box.h"
#include "ipc/command_error.h"
#include "ipc/command_text.h"
#include "ipc/frame_output.h"
#include "ipc/ipc_server.h"
#include "ipc/json_flatten.h"
#include "ipc/json_writer.h"
#include "ipc/tick_stopwatch.h"
#include "ipc/value_conversion.h"
#include "platform/tick_count.h"
#include "processing/frame_loop.h"
#include "processing/image_to_bitmap.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QSlider>
#include <QThread>

#include <cmath>
#include <limits>
#include <span>

namespace lensorva {

namespace {

// The key of every status this handler adds to a response.
const QString kStatus = QStringLiteral("Status");

// The catalogue names as texts, in catalogue order (index = property id).
template <std::size_t N>
std::array<QString, N> Names(const std::array<const char*, N>& names)
{
    // Slot i holds catalogue entry i, so a loop index over these texts is also the property id
    // passed to the setters.
    std::array<QString, N> texts;
    for (std::size_t i = 0; i < N; ++i)
        texts[i] = QString::fromLatin1(names[i]);
    return texts;
}

const std::array<QString, VideoProcAmpPropertyCount> kVideoNames = Names(VideoProcAmpNames);
const std::array<QString, CameraControlPropertyCount> kCameraNames = Names(CameraControlNames);

// One control group as the handler walks it: names, panel rows, setter and log texts.
struct ControlGroupRefs {
    std::span<const QString> names;
    std::span<QSlider* const> sliders;
    std::span<QCheckBox* const> boxes;
    // Called as (property id, value, automatic).
    void (TForm1::*set)(int, int, bool);
    const char* valueLine;
    const char* autoLine;
};

QString NameLine(const char* prefix, const QString& name, const QString& value)
{
    // For example, prefix "setting video: ", a name right-aligned in 20 columns, then " = 128".
    return QLatin1String(prefix) + PadLeft(name, 20) + QStringLiteral(" = ") + value;
}

// The wait in whole milliseconds (halves to even); 0 for none.
uint64_t DelayMilliseconds(double seconds)
{
    // For example, 0.25 s gives 250 and -3 s gives 0.
    const double milliseconds = std::nearbyint(seconds * 1000.0);
    // 0x1p64 is 2^64, the first value past uint64_t's range. Larger waits saturate at the maximum
    // instead of overflowing the cast.
    if (milliseconds >= 0x1p64)
        return std::numeric_limits<uint64_t>::max();
    return milliseconds <= 0 ? 0 : static_cast<uint64_t>(milliseconds);
}

} // namespace

// The server queues this call onto the window's thread. It works in fixed passes over one
// flattened member list: the resolution, then control values, then auto modes, then the remaining
// commands. Within each pass, request order holds.
void TForm1::HandleIPCCommand(const TJsonValue& Req, TJsonResponse& Res)
{
    // 1. The resolution first, wherever it stands: later members may need its frames.
    QString resolution;
    // Only the first format entry whose text contains the value is used. Stopping and starting
    // capture applies it, and processEvents lets pending events run before the members below are
    // applied.
    if (TryGetJSONString(Req, QStringLiteral("Resolution"), resolution) && !resolution.isEmpty()) {
        for (int i = 0; i < lbDetail->count(); ++i) {
            if (!lbDetail->item(i)->text().contains(resolution, Qt::CaseSensitive))
                continue;
            lbDetail->SetItemIndex(i);
            btnStopClick(this);
            Action_StartExecute(this);
            QCoreApplication::processEvents();
            break;
        }
    }

    // 2. The members as key/value texts, in request order.
    TJsonArrayResult list;
    // The request is written back to JSON text and flattened into [key, value] text pairs. Every
    // later pass reads this one list.
    FlattenJSONObject(QString::fromStdString(WriteJson(Req)), list);

    // 3. Listing.
    for (std::size_t i = 0; i < list.size(); ++i) {
        AppendRawLog(QStringLiteral("list array"));
        // For example: "# 3:" followed by the key in 20 columns, " = " and the value.
        AppendRawLog(QStringLiteral("#") + PadLeft(QString::number(i), 2) + QStringLiteral(": ") +
                     PadLeft(list[i][0], 20) + QStringLiteral(" = ") + list[i][1]);
    }

    // 4. Control values: every catalogue name containing the key.
    AppendRawLog(QStringLiteral("process property"));
    // Index i means the same property in names, sliders, boxes and the setter.
    const ControlGroupRefs video{kVideoNames, TrackBars_VideoProcAmp, Checkbox_VideoProcAmp,
                                 &TForm1::SetVideoProcAmpValue, "setting video: ", "setting video auto: "};
    const ControlGroupRefs camera{kCameraNames, TrackBars_CameraControl, Checkbox_CameraControl,
                                  &TForm1::SetCameraControlValue, "setting camera: ", "setting camera auto: "};
    // Written to the device as sent, then the slider follows (clamping, and writing again when it moves).
    const auto setValues = [&](const ControlGroupRefs& group, const QString& key, const QString& value) {
        for (int i = 0; i < static_cast<int>(group.names.size()); ++i) {
            // A key matches every name containing it, so one member can set several controls. A
            // full name also hits longer names that contain it.
            if (!NameContains(group.names[i], key))
                continue;
            AppendRawLog(NameLine(group.valueLine, group.names[i], value));
            const int v = StrToInt(value);
            (this->*group.set)(i, v, false);
            // A null slider means the panel has no row for this property. The device write above
            // has happened anyway.
            if (QSlider* slider = group.sliders[i])
                slider->setValue(v);
        }
    };
    // Each key is tried against both groups, video first.
    for (const auto& [key, value] : list) {
        setValues(video, key, value);
        setValues(camera, key, value);
    }

    // 5. Auto modes: "auto_<fragment>", exactly "true" for automatic.
    AppendRawLog(QStringLiteral("process auto property"));
    for (const auto& [key, value] : list) {
        const std::optional<QString> fragment = AutoFragment(key);
        if (!fragment)
            continue;
        AppendRawLog(QStringLiteral("process auto feature"));
        // Case-sensitive and exact: "True" or "1" select manual.
        const bool automatic = value == QStringLiteral("true");
        // Camera group first here, the reverse of the value pass.
        for (const ControlGroupRefs* group : {&camera, &video}) {
            for (int i = 0; i < static_cast<int>(group->names.size()); ++i) {
                if (!NameContains(group->names[i], *fragment))
                    continue;
                // For example, "false" unticks the box, then writes the slider's current value
                // with manual mode.
                if (QCheckBox* box = group->boxes[i])
                    box->setChecked(automatic);
                AppendRawLog(NameLine(group->autoLine, group->names[i], value));
                // Without a slider, the value 0 goes with the mode.
                const QSlider* slider = group->sliders[i];
                (this->*group->set)(i, slider ? slider->value() : 0, automatic);
            }
        }
    }

    // 6. The other commands, in request order.
    AppendRawLog(QStringLiteral("process remaining command"));
    // Set by a save_path member and read by any later "save file" member. A save_path placed after
    // "save file" is not used by it, and the last one before it wins.
    QString savePath;
    // The file of the control values commands, wherever it stands in the request.
    QString profilePath;
    // Scanned ahead of the command loop, so SAVE_PROFILE and LOAD_PROFILE see the first non-empty
    // profile_path even when it comes after them.
    for (const auto& [key, value] : list) {
        if (SameText(key, QStringLiteral("profile_path")) && !value.isEmpty()) {
            profilePath = value;
            break;
        }
    }
    for (const auto& [key, value] : list) {
        if (SameText(key, QStringLiteral("delay_seconds"))) {
            // The value goes through StrToFloat and DelayMilliseconds, so "0.5" waits 500 ms and a
            // negative value waits none.
            const uint64_t delay = DelayMilliseconds(StrToFloat(value));
            // Frames, repaints and the operator go on while the client waits; a window
            // closed meanwhile, or a client that has hung up, ends the wait.
            TTickStopwatch stopwatch(GetTickCount());
            // The server sets this from its own thread while the handler runs. With no server, the
            // client never counts as gone.
            const auto clientGone = [this] { return FPipeServer && FPipeServer->ClientHungUp(); };
            // Each turn sleeps 1 ms and then runs pending events. A delay of 0 skips the loop
            // entirely.
            while (!FClosed && !clientGone() && stopwatch.Elapsed(GetTickCount()) < delay) {
                QThread::msleep(1);
                QCoreApplication::processEvents();
            }
        }
        if (SameText(key, QStringLiteral("save_path")) && !value.isEmpty())
            savePath = value;
        // The key has a space, unlike save_path. The value "true" is compared ignoring case.
        if (SameText(key, QStringLiteral("save file")) && SameText(value, QStringLiteral("true"))) {
            if (!FFrameLoop->Frame().empty()) {
                // Taken from the last save_path seen. A path without "/", or no save_path at all,
                // has no folder, and the throw ends the whole request.
                const QString folder = DirectoryPart(savePath);
                if (folder.isEmpty())
                    throw TCommandError(QStringLiteral("Unable to create directory"));
                QDir().mkpath(folder); // a failure shows in the write below
                // WriteFrameFile picks the encoder from savePath's extension.
                Res.AddPair(kStatus, WriteFrameFile(FFrameLoop->Frame(), savePath) ? QStringLiteral("OK: Batch process completed")
                                                                      : QStringLiteral("Error: Image save failed"));
            } else {
                Res.AddPair(kStatus, QStringLiteral("Error: Frame Capture failed"));
            }
            AppendRawLog(QStringLiteral("save file:") + value);
        }
        // The key "command" is compared ignoring case, but its value must match exactly.
        if (SameText(key, QStringLiteral("command")) && value == QStringLiteral("COPY")) {
            AppendRawLog(QStringLiteral("Copy image to clipboard:"));
            if (!FFrameLoop->Frame().empty()) {
                QImage bitmap;
                // Converts the current frame into a QImage for the clipboard.
                IplImageToBitmap(&bitmap, &FFrameLoop->Frame());
                QGuiApplication::clipboard()->setImage(bitmap);
                Res.AddPair(kStatus, QStringLiteral("OK: Image copied to clipboard"));
                AddLog(QStringLiteral("Command COPY: Frame copied to clipboard successfully."));
            } else {
                Res.AddPair(kStatus, QStringLiteral("Error: No frame captured to copy"));
                AddLog(QStringLiteral("Command COPY Failed: FFrame is null."));
            }
        }
        if (SameText(key, QStringLiteral("command")) && value == QStringLiteral("SAVE_PROFILE")) {
            QString error;
            // The callee fills error on failure, and it follows "Error: " in the status.
            Res.AddPair(kStatus, SaveControlValuesFile(profilePath, error) ? QStringLiteral("OK: Control values saved")
                                                                            : QStringLiteral("Error: ") + error);
        }
        if (SameText(key, QStringLiteral("command")) && value == QStringLiteral("LOAD_PROFILE")) {
            QString error;
            Res.AddPair(kStatus, LoadControlValuesFile(profilePath, error) ? QStringLiteral("OK: Control values loaded")
                                                                            : QStringLiteral("Error: ") + error);
        }
        if (SameText(key, QStringLiteral("command")) && value == QStringLiteral("RESET_DEFAULT")) {
            // Runs the same action the window offers for resetting to defaults.
            Action_Reset_to_DefaultExecute(this);
            Res.AddPair(kStatus, QStringLiteral("OK: Camera values reset to hardware defaults"));
        }
    }

    // 7. Reached only when nothing above raised an error.
    Res.AddPair(kStatus, QStringLiteral("OK: Parameters updated"));
}

} // namespace lensorva
