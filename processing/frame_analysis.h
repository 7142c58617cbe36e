// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/frame_tap.h"
#include "processing/frame_measurement.h"

#include <QImage>

#include <atomic>
#include <chrono>
#include <cstdint>

namespace lensorva {

// What the window wants of the frames besides the picture: set on the GUI thread,
// read by the frame worker; all of it is off until asked for.
class FrameAnalysisSwitches {
public:
    // Measure frames continuously, at most one per `interval`.
    void SetMeasuring(bool on) { FMeasuring.store(on); }
    bool Measuring() const { return FMeasuring.load(); }
    void SetInterval(std::chrono::milliseconds interval) { FIntervalMs.store(interval.count()); }
    std::chrono::milliseconds Interval() const { return std::chrono::milliseconds(FIntervalMs.load()); }
    // Asks for a measurement of the next frame the worker takes, whatever the interval;
    // the measurement that answers carries this number or a higher one.
    uint64_t RequestMeasurement() { return FRequested.fetch_add(1) + 1; }
    uint64_t Requested() const { return FRequested.load(); }
    // Mark strong edges over the view.
    void SetFocusPeaking(bool on) { FPeaking.store(on); }
    bool FocusPeaking() const { return FPeaking.load(); }
    // Where each finished picture goes as the window shows it (oriented, filtered, at
    // the frame's size, 8-bit BGR rows), for a recording of the view; frames are
    // decoded whole while someone subscribes.
    FrameTap& Shown() const { return FShown; }

private:
    mutable FrameTap FShown;
    std::atomic<bool> FMeasuring{false};
    std::atomic<long long> FIntervalMs{200};
    std::atomic<uint64_t> FRequested{0};
    std::atomic<bool> FPeaking{false};
};

// What a finished frame carries besides its picture; its buffers travel with the
// frame, so a steady stream allocates nothing.
struct FrameAnalysis {
    bool measured = false;
    FrameMeasurement measurement;
    uint64_t answers = 0; // the highest measurement request this one answers
    bool peakingWritten = false;
    QImage peaking; // the focus peaking marks, the picture's size
};

void swap(FrameAnalysis& a, FrameAnalysis& b) noexcept;

// The worker's side: decides which frames are measured and does the work.
class FrameAnalyser {
public:
    using Clock = std::chrono::steady_clock;
    // What to do with the frame about to be taken.
    struct Plan {
        bool measure = false;
        uint64_t answers = 0;
    };

    // The switches to follow; without any, nothing is done.
    void Follow(const FrameAnalysisSwitches* switches) { FSwitches = switches; }
    // Whether the frame taken now is to be measured: asked before it is decoded, as a
    // measured picture must be at the frame's full size.
    Plan MeasurementDue(Clock::time_point now = Clock::now()) const;
    // Whether the shown pictures are recorded: frames are then decoded whole and handed on.
    bool ShownWanted() const { return FSwitches && FSwitches->Shown().Subscribed(); }
    // Hands a finished picture (Format_RGB32) of a frame of `frameSize` to the shown
    // pictures' subscribers; one decoded smaller than its frame is not what was captured.
    void OfferShown(const QImage& picture, cv::Size frameSize, const FrameStamp& stamp);
    // Measures `picture` (Format_RGB32) as planned and draws focus peaking when wanted.
    // OpenCV errors propagate.
    void Analyse(const QImage& picture, const Plan& plan, FrameAnalysis& out, Clock::time_point now = Clock::now());

private:
    const FrameAnalysisSwitches* FSwitches = nullptr;
    uint64_t FAnswered = 0;
    bool FEverMeasured = false;
    Clock::time_point FLastMeasured{};
    MeasurementScratch FScratch;
    cv::Mat FShownBgr;
};

} // namespace lensorva
