// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/camera_controls.h"
#include "processing/frame_measurement.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace lensorva {

class ILogSink;
class RemoteControl;

// What the measuring commands act on: frame measurements and the bound camera's Focus.
class IMeasureTarget {
public:
    virtual ~IMeasureTarget() = default;
    // Asks for a measurement of the next frame the frame work takes; returns its ticket.
    virtual uint64_t RequestMeasurement() = 0;
    // The measurement that answers `ticket` (or a later one), once it is there.
    virtual std::optional<FrameMeasurement> MeasurementFor(uint64_t ticket) const = 0;
    // False when no camera is bound.
    virtual bool CameraBound() const = 0;
    // The bound camera's Focus range; nullopt when it has no Focus control.
    virtual std::optional<ControlRange> FocusRange() = 0;
    // Turns Focus Auto off, as `"auto_Focus": "false"` of a request does.
    virtual void SetFocusManual() = 0;
    // Writes Focus, as a `"Focus": value` member of a request does.
    virtual void WriteFocus(int value) = 0;
    // What the bound camera's Focus holds now; nullopt when it cannot be read.
    virtual std::optional<ControlState> FocusState() { return std::nullopt; }
    // Puts Focus back to a value and mode it held, in one write.
    virtual void RestoreFocus(const ControlState& state) { (void)state; }
    // The bound camera's stable id: a sweep never goes on with another camera.
    virtual std::string BoundCameraId() const { return {}; }
};

// Adds the commands MEASURE (the next frame's histogram, clipping, mean and sharpness)
// and FOCUS_SWEEP (Focus stepped over a range, each position measured, the sharpest
// one set) to `remote`.
void AddMeasureCommands(RemoteControl& remote, std::shared_ptr<IMeasureTarget> target, ILogSink& log);

// The longest wait for a measured frame.
inline constexpr int kMeasureWaitMs = 2000;
// The most positions one sweep visits, and the longest settling time it accepts.
inline constexpr int kMostSweepPositions = 256;
inline constexpr int kLongestSettleMs = 10000;

} // namespace lensorva
