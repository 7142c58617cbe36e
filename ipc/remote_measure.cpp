// SPDX-License-Identifier: GPL-3.0-or-later
// The measuring commands of requests: MEASURE and FOCUS_SWEEP.
#include "ipc/remote_measure.h"

#include "ipc/remote_control.h"
#include "platform/json_build.h"
#include "platform/json_writer.h"
#include "platform/log_sink.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace lensorva {

namespace {

// The shared response key, built once during static initialization.
const QString kStatus = QStringLiteral("Status");
using Clock = std::chrono::steady_clock;

long long MillisecondsSince(Clock::time_point start)
{
    // Elapsed time in whole milliseconds, truncated, on a monotonic clock, so changes to the wall
    // clock do not move the timeouts.
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Waits through the request's responsive wait; false when it ended early (the server
// stops or the client hung up), so the command gives up.
bool WaitFully(RemoteCommandContext& context, int milliseconds)
{
    // A wait of zero or less counts as complete at once.
    if (milliseconds <= 0)
        return true;
    const Clock::time_point start = Clock::now();
    // context.wait returns early on stop or hang-up; the time measured on this clock tells the two
    // outcomes apart.
    context.wait(static_cast<uint64_t>(milliseconds));
    // The wait counts whole ticks of a millisecond clock: allow for one.
    return MillisecondsSince(start) + 1 >= milliseconds;
}

// The measurement of the next frame taken after now, within kMeasureWaitMs.
std::optional<FrameMeasurement> NextMeasurement(IMeasureTarget& target, RemoteCommandContext& context)
{
    // Each round waits this long, so the result is polled about every 5 ms until kMeasureWaitMs.
    constexpr int kSliceMs = 5;
    // A frame taken for the request may still be dropped (the orientation changed on
    // its way): asking again now and then costs nothing.
    constexpr int kAskAgainMs = 400;
    // Only this first ticket is polled; the tickets returned by later calls are dropped.
    const uint64_t ticket = target.RequestMeasurement();
    const Clock::time_point start = Clock::now();
    Clock::time_point asked = start;
    for (;;) {
        if (auto measurement = target.MeasurementFor(ticket))
            return measurement;
        // The search gives up at the overall limit, or as soon as a slice ends early because the
        // server stops or the client hung up.
        if (MillisecondsSince(start) >= kMeasureWaitMs || !WaitFully(context, kSliceMs))
            return std::nullopt;
        // With 5 ms slices, the request is repeated roughly every 80 rounds.
        if (MillisecondsSince(asked) >= kAskAgainMs) {
            target.RequestMeasurement();
            asked = Clock::now();
        }
    }
}

// A measurement of a frame the camera delivered after now: the first frame taken may
// have been on its way already.
std::optional<FrameMeasurement> FreshMeasurement(IMeasureTarget& target, RemoteCommandContext& context)
{
    // The first measurement is discarded and only the second is returned; if either one times out,
    // the result is nullopt, so the worst case is about two kMeasureWaitMs.
    if (!NextMeasurement(target, context))
        return std::nullopt;
    return NextMeasurement(target, context);
}

TJsonValue MeasurementJson(const FrameMeasurement& measurement)
{
    // The keys come in a fixed order, and the histogram counts are listed as integers in bin
    // order.
    TJsonValue object = JsonObject();
    AddMember(object, "width", JsonInteger(measurement.width));
    AddMember(object, "height", JsonInteger(measurement.height));
    AddMember(object, "mean", JsonNumber(measurement.mean));
    AddMember(object, "clipped_low", JsonNumber(measurement.clippedLow));
    AddMember(object, "clipped_high", JsonNumber(measurement.clippedHigh));
    AddMember(object, "sharpness", JsonNumber(measurement.sharpness));
    TJsonValue& histogram = AddMember(object, "histogram", JsonArray());
    for (const uint32_t count : measurement.histogram)
        AddItem(histogram, JsonInteger(count));
    return object;
}

// A whole number member of the request: nullopt when absent; a text that says why when
// it is not a whole number within the int range (a number or a text holding one).
struct WholeNumber {
    std::optional<long long> value;
    QString error;
};

WholeNumber ReadWholeNumber(const TJsonValue& request, const char* name)
{
    const TJsonValue* member = request.Find(name);
    // A null member counts the same as an absent one.
    if (!member || member->kind == TJsonValue::Kind::Null)
        return {};
    bool ok = false;
    double number = 0;
    // Numbers and strings are read as trimmed text, so 12 and " 12 " both give 12; any other kind
    // fails with ok still false.
    if (member->kind == TJsonValue::Kind::Number || member->kind == TJsonValue::Kind::String)
        number = QString::fromStdString(member->text).trimmed().toDouble(&ok);
    // For example, 2.5 fails, "1e3" gives 1000 and 2e9 fails the bound, which keeps every value
    // inside the int range.
    if (!ok || !std::isfinite(number) || number != std::floor(number) || std::fabs(number) > 1e9)
        return {std::nullopt, QStringLiteral("%1 must be a whole number").arg(QLatin1String(name))};
    return {static_cast<long long>(number), QString()};
}

struct SweepPlan {
    std::vector<int> positions;
    int settleMs = 100;
    QString error;
};

// The positions of a sweep: from `from` towards `to` in steps of `step`, both ends
// clamped to the control's range; by default the whole range in the control's steps.
SweepPlan PlanSweep(const TJsonValue& request, const ControlRange& range)
{
    SweepPlan plan;
    const WholeNumber from = ReadWholeNumber(request, "from");
    const WholeNumber to = ReadWholeNumber(request, "to");
    const WholeNumber step = ReadWholeNumber(request, "step");
    const WholeNumber settle = ReadWholeNumber(request, "settle_ms");
    for (const WholeNumber* number : {&from, &to, &step, &settle}) {
        if (!number->error.isEmpty()) {
            plan.error = number->error;
            return plan;
        }
    }
    // Min and Max are put in order, so a range reported reversed still clamps.
    const long long low = std::min(range.Min, range.Max);
    const long long high = std::max(range.Min, range.Max);
    // Ends outside the range are clamped rather than refused: from -50 on a 0..255 range starts at
    // 0.
    const long long first = std::clamp(from.value.value_or(low), low, high);
    const long long last = std::clamp(to.value.value_or(high), low, high);
    // The default stride is the control's stepping, raised to 1 when SteppingDelta is zero or
    // negative.
    const long long stride = step.value.value_or(std::max(1, range.SteppingDelta));
    if (stride <= 0) {
        plan.error = QStringLiteral("step must be above 0");
        return plan;
    }
    // For example, first 0, last 255 and stride 10 give 255/10+1 = 26 positions, 0 through 250;
    // the far end is reached only when the span is a multiple of the stride.
    const long long count = std::llabs(last - first) / stride + 1;
    // Checked before anything is pushed, so an oversized sweep allocates nothing.
    if (count > kMostSweepPositions) {
        plan.error = QStringLiteral("too many focus positions (%1, at most %2)").arg(count).arg(kMostSweepPositions);
        return plan;
    }
    // The default settle time is the 100 ms that plan starts with.
    const long long settleMs = settle.value.value_or(plan.settleMs);
    if (settleMs < 0 || settleMs > kLongestSettleMs) {
        plan.error = QStringLiteral("settle_ms must be between 0 and %1").arg(kLongestSettleMs);
        return plan;
    }
    plan.settleMs = static_cast<int>(settleMs);
    // The direction lets from lie above to: from 200, to 100 and step 50 give 200, 150, 100.
    const long long direction = last >= first ? 1 : -1;
    for (long long i = 0; i < count; ++i)
        plan.positions.push_back(static_cast<int>(first + direction * i * stride));
    return plan;
}

void Measure(IMeasureTarget& target, ILogSink& log, RemoteCommandContext& context)
{
    // A single measurement: unlike the sweep, it accepts a frame that was already on its way
    // before the call.
    const std::optional<FrameMeasurement> measurement = NextMeasurement(target, context);
    if (!measurement) {
        context.response.AddPair(kStatus, QStringLiteral("Error: no frame"));
        log.AddLog(QStringLiteral("Command MEASURE: no frame"));
        return;
    }
    context.response.AddPair(kStatus, QStringLiteral("OK: Frame measured"));
    context.response.AddValue(QStringLiteral("Measure"), MeasurementJson(*measurement));
    log.AddLog(QStringLiteral("Command MEASURE: %1x%2, mean %3, sharpness %4")
                   .arg(measurement->width)
                   .arg(measurement->height)
                   .arg(measurement->mean, 0, 'f', 1)
                   .arg(measurement->sharpness, 0, 'f', 1));
}

void FocusSweep(IMeasureTarget& target, ILogSink& log, RemoteCommandContext& context)
{
    const auto fail = [&](const QString& why) {
        context.response.AddPair(kStatus, QStringLiteral("Error: ") + why);
        log.AddLog(QStringLiteral("Command FOCUS_SWEEP: ") + why);
    };
    // Each failure before the sweep adds an error Status and returns without touching Focus.
    if (!target.CameraBound())
        return fail(QStringLiteral("no camera selected"));
    const std::optional<ControlRange> range = target.FocusRange();
    if (!range)
        return fail(QStringLiteral("the camera has no Focus control"));
    const SweepPlan plan = PlanSweep(context.request, *range);
    if (!plan.error.isEmpty())
        return fail(plan.error);

    // What Focus held before: a sweep that ends early puts it back.
    const std::optional<ControlState> before = target.FocusState();
    // The camera's identity is compared after each wait, because waits process events and the
    // operator may choose another camera meanwhile.
    const std::string camera = target.BoundCameraId();
    const auto endEarly = [&](const QString& why) {
        fail(why);
        // Focus is restored only when a state was read and the same camera is still bound, so
        // another camera's Focus is never written.
        if (!before || target.BoundCameraId() != camera)
            return;
        target.RestoreFocus(*before);
        log.AddLog(QStringLiteral("Command FOCUS_SWEEP: Focus set back to %1 (%2)")
                       .arg(before->Value)
                       .arg(before->Flags == ControlFlagAuto ? QStringLiteral("auto") : QStringLiteral("manual")));
    };
    // Only a control that offers auto is switched to manual first, so the positions written stay
    // in effect.
    if (range->CapsFlags & ControlFlagAuto)
        target.SetFocusManual();
    TJsonValue sweep = JsonArray();
    std::optional<std::pair<int, double>> best;
    for (const int focus : plan.positions) {
        if (target.BoundCameraId() != camera)
            return endEarly(QStringLiteral("the camera changed"));
        target.WriteFocus(focus);
        // A settle wait that ends early means the server is stopping or the client hung up.
        if (!WaitFully(context, plan.settleMs))
            return endEarly(QStringLiteral("sweep ended early"));
        const std::optional<FrameMeasurement> measurement = FreshMeasurement(target, context);
        if (!measurement)
            return endEarly(QStringLiteral("no frame at Focus %1").arg(focus));
        TJsonValue& item = AddItem(sweep, JsonObject());
        AddMember(item, "focus", JsonInteger(focus));
        AddMember(item, "sharpness", JsonNumber(measurement->sharpness));
        log.AppendRawLog(
            QStringLiteral("focus sweep: Focus %1 sharpness %2").arg(focus).arg(measurement->sharpness, 0, 'f', 1));
        // The comparison is strictly greater, so among equal sharpness values the earliest
        // position wins.
        if (!best || measurement->sharpness > best->second)
            best = std::make_pair(focus, measurement->sharpness);
    }
    if (target.BoundCameraId() != camera)
        return endEarly(QStringLiteral("the camera changed"));
    // best is always set here, because a plan holds at least one position and each pass either
    // records a result or returns; on success Focus stays on manual.
    target.WriteFocus(best->first);
    context.response.AddPair(kStatus, QStringLiteral("OK: Focus swept"));
    context.response.AddValue(QStringLiteral("Sweep"), sweep);
    context.response.AddValue(QStringLiteral("Best"), JsonInteger(best->first));
    log.AddLog(
        QStringLiteral("Command FOCUS_SWEEP: %1 positions, best Focus %2").arg(plan.positions.size()).arg(best->first));
}

} // namespace

// The shared_ptr is copied into both commands, which keeps the target alive while either of them
// is registered; log must outlive them.
void AddMeasureCommands(RemoteControl& remote, std::shared_ptr<IMeasureTarget> target, ILogSink& log)
{
    remote.AddCommand(QStringLiteral("MEASURE"),
                      [target, &log](RemoteCommandContext& context) { Measure(*target, log, context); });
    remote.AddCommand(QStringLiteral("FOCUS_SWEEP"),
                      [target, &log](RemoteCommandContext& context) { FocusSweep(*target, log, context); });
}

} // namespace lensorva
