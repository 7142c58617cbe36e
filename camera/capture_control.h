// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

namespace lensorva {

// Capture as the camera list and the frame-rate choice drive it.
class ICaptureControl {
public:
    virtual ~ICaptureControl() = default;
    virtual bool Capturing() const = 0;
    // Opens the chosen camera with the chosen format and runs the frame loop on it; an
    // open stream is stopped first. Throws what the device reports.
    virtual void Start() = 0;
    // Ends the frame loop and releases the stream; nothing happens without one.
    virtual void Stop() = 0;
};

// The frame rate capture asks the camera for.
class IChosenFrameRate {
public:
    virtual ~IChosenFrameRate() = default;
    // nullopt: the device's own.
    virtual std::optional<double> ChosenRate() const = 0;
};

} // namespace lensorva
