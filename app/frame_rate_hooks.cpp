/*
 * Builds the frame-rate controller's hooks as lambdas over the window's camera list, format list,
 * capture controller and settings path, and keeps the rate list in step with the format list. The
 * lambdas capture those objects by reference, so each of them must outlive the returned hooks. The
 * controller then reads camera, format and capture state only through these hooks.
 */
#include "app/frame_rate_hooks.h"

#include "camera/camera_combo_box.h"
#include "camera/capture_controller.h"
#include "camera/format_list_box.h"
#include "platform/camera_backend.h"

namespace lensorva {

FrameRateHooks WindowFrameRateHooks(ICameraBackend& backend, TCameraComboBox& cameras, TFormatListBox& formats,
                                    CaptureController& capture, std::function<QString()> settingsPath)
{
    FrameRateHooks hooks;
    hooks.cameraIndex = [&cameras] { return cameras.currentIndex(); };
    // Kept under what tells the camera apart when it has that, else under its name.
    hooks.cameraKey = [&backend, &cameras]() -> QString {
        const int index = cameras.currentIndex();
        if (index < 0)
            return {};
        const QString identity = QString::fromStdString(backend.cameraIdentity(index));
        return identity.isEmpty() ? cameras.itemText(index) : identity;
    };
    hooks.chosenFormat = [&formats]() -> std::optional<QString> {
        // A selected index below zero means no format row is chosen and gives std::nullopt;
        // otherwise the result is the selected row's text.
        const int selected = formats.ItemIndex();
        if (selected < 0)
            return std::nullopt;
        return formats.item(selected)->text();
    };
    hooks.settingsPath = std::move(settingsPath);
    hooks.capturing = [&capture] { return capture.Capturing(); };
    hooks.restartCapture = [&capture] {
        // A restart is Stop and then Start on the same capture controller, in that order.
        capture.Stop();
        capture.Start();
    };
    return hooks;
}

void ListRatesOnFormatChange(FrameRateController& rates, TFormatListBox& formats)
{
    // Both signals are connected, so one change can list the rates twice. With `rates` as the
    // context object, Qt drops these connections when it is destroyed.
    QObject::connect(&formats, &QListWidget::currentRowChanged, &rates, [&rates] { rates.ListRates(); });
    QObject::connect(&formats, &QListWidget::itemSelectionChanged, &rates, [&rates] { rates.ListRates(); });
}

} // namespace lensorva
