// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/log_categories.h"

namespace lensorva {

// The log sinks the window hands its features: each writes to the window's log and to its
// feature's logging category, chosen here by where the lines come from.
struct FeatureLogs {
    explicit FeatureLogs(ILogSink& window)
        : camera(window, lcCamera), capture(window, lcCapture), ipc(window, lcIpc) { }

    CategoryLogSink camera;  // the camera and format lists, hot-plug, controls, kept values, the preset
    CategoryLogSink capture; // capture start and stop, the frame loop (the stream's messages), frame rates
    CategoryLogSink ipc;     // the remote control, its server and its commands
};

} // namespace lensorva
