#pragma once

#include "camera/frame_rate_controller.h"

namespace lensorva {

class CaptureController;
class ICameraBackend;
class TCameraComboBox;
class TFormatListBox;

// The frame-rate choice wired to the window's camera and format lists, its capture and
// its settings file; `settingsPath` is read on every use.
FrameRateHooks WindowFrameRateHooks(ICameraBackend& backend, TCameraComboBox& cameras, TFormatListBox& formats,
                                    CaptureController& capture, std::function<QString()> settingsPath);

// Lists the rates again whenever the format list's choice changes.
void ListRatesOnFormatChange(FrameRateController& rates, TFormatListBox& formats);

} // namespace lensorva
