// SPDX-License-Identifier: GPL-3.0-or-later
// Re-applying a camera's kept control values: one write per kept control and no
// re-scan, against the bare writes of the same values measured in the same run.
#include "camera/control_values.h"
#include "platform/simulated/simulated_backend.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>

namespace lensorva::bench {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Every catalogue control, half of them with an auto mode; no trace file.
const char* const kCamera = R"({"cameras": [{"name": "Bench cam",
  "video_proc_amp": {"Brightness": {"min": -64, "max": 64, "step": 1, "default": 0, "caps": 3},
    "Contrast": {"min": 0, "max": 100, "step": 1, "default": 50, "caps": 2},
    "Hue": {"min": -40, "max": 40, "step": 1, "default": 0, "caps": 3},
    "Saturation": {"min": 0, "max": 100, "step": 1, "default": 64, "caps": 2},
    "Sharpness": {"min": 0, "max": 7, "step": 1, "default": 3, "caps": 2},
    "Gamma": {"min": 72, "max": 500, "step": 1, "default": 100, "caps": 2},
    "ColorEnable": {"min": 0, "max": 1, "step": 1, "default": 1, "caps": 2},
    "WhiteBalance": {"min": 2800, "max": 6500, "step": 10, "default": 4600, "caps": 3},
    "BacklightCompensation": {"min": 0, "max": 2, "step": 1, "default": 1, "caps": 2},
    "Gain": {"min": 0, "max": 255, "step": 1, "default": 0, "caps": 3}},
  "camera_control": {"Pan": {"min": -10, "max": 10, "step": 1, "default": 0, "caps": 2},
    "Tilt": {"min": -10, "max": 10, "step": 1, "default": 0, "caps": 2},
    "Roll": {"min": -10, "max": 10, "step": 1, "default": 0, "caps": 2},
    "Zoom": {"min": 100, "max": 500, "step": 1, "default": 100, "caps": 2},
    "Exposure": {"min": -11, "max": -2, "step": 1, "default": -6, "caps": 3},
    "Iris": {"min": 0, "max": 10, "step": 1, "default": 2, "caps": 2},
    "Focus": {"min": 0, "max": 255, "step": 5, "default": 0, "caps": 3}}}]})";

// Counts the writes that reach the device.
class CountingGroup : public IControlInterface {
public:
    // Forwards range reads to the wrapped group without counting them, so `writes` counts only the
    // calls that reach `Set`.
    explicit CountingGroup(std::shared_ptr<IControlInterface> inner) : inner_(std::move(inner)) { }
    std::optional<ControlRange> GetRange(int property) override { return inner_->GetRange(property); }
    // Counts every call before forwarding, whether or not the inner group accepts the value.
    bool Set(int property, int32_t value, int32_t flags) override
    {
        ++writes;
        return inner_->Set(property, value, flags);
    }
    // Public and never reset, so after the loop it holds the total of both the bare pass and the
    // `ApplyControlValues` pass over all iterations.
    long long writes = 0;

private:
    std::shared_ptr<IControlInterface> inner_;
};

// The catalogue is written into a temporary folder for the simulated backend to read; the folder
// and file go when the function returns.
void BM_ReapplyControlValues(benchmark::State& state)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("cameras.json").toStdString();
    std::ofstream(path) << kCamera;
    simulated::Backend backend(path);
    // Interfaces of the first listed camera, the only one in `kCamera`; both wrappers share its
    // two groups.
    const auto interfaces = backend.Controls(0);
    CountingGroup video(interfaces->videoProcAmp);
    CountingGroup camera(interfaces->cameraControl);

    // Every control kept: the ones with an auto mode in auto, the others at their default.
    ControlValues values;
    for (const bool isCamera : {false, true}) {
        IControlInterface& group = isCamera ? static_cast<IControlInterface&>(camera) : video;
        const int count = isCamera ? int{CameraControlPropertyCount} : int{VideoProcAmpPropertyCount};
        for (int property = 0; property < count; ++property) {
            const auto range = group.GetRange(property);
            // A control is kept in auto only where its caps are exactly 3: Brightness (caps 3)
            // goes to auto at 0, Contrast (caps 2) to manual at 50.
            values.Catalogue(isCamera, property) = KeptControl{range->Default, range->CapsFlags == 3};
        }
    }
    // Divisor for `writes_per_kept` below, taken once before timing.
    const int kept = values.Count();

    double ours = 0, bare = 0, rescan = 0;
    long long restored = 0;
    // Each iteration times three passes, but only the `ApplyControlValues` pass is reported as the
    // iteration's time.
    for (auto _ : state) {
        // Baseline: the same writes, made directly.
        auto start = Clock::now();
        for (const bool isCamera : {false, true}) {
            IControlInterface& group = isCamera ? static_cast<IControlInterface&>(camera) : video;
            const int count = isCamera ? int{CameraControlPropertyCount} : int{VideoProcAmpPropertyCount};
            for (int property = 0; property < count; ++property) {
                const KeptControl& held = *values.Catalogue(isCamera, property);
                // Auto-capable controls are written with the auto flag, the others with the manual
                // flag, matching what the kept values say.
                group.Set(property, held.value, held.automatic ? ControlFlagAuto : ControlFlagManual);
            }
        }
        bare += SecondsSince(start);

        start = Clock::now();
        // Given the counting wrappers, not the raw groups, so its writes are counted alongside the
        // bare ones.
        const ApplyReport report = ApplyControlValues(values, &video, &camera, {});
        benchmark::DoNotOptimize(report.restored);
        const double elapsed = SecondsSince(start);
        ours += elapsed;
        restored += report.restored;
        state.SetIterationTime(elapsed);

        // What a re-scan would add: listing the cameras and binding the controls again.
        start = Clock::now();
        // Results are passed to `DoNotOptimize` so the compiler keeps the calls whose cost is
        // being measured.
        benchmark::DoNotOptimize(backend.CameraNames());
        benchmark::DoNotOptimize(backend.Controls(0));
        rescan += SecondsSince(start);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["kept"] = kept;
    // Each iteration makes two passes through the wrappers, hence the factor 2: with 10 kept
    // controls and 100 iterations, 2000 counted writes give exactly 1.0, one write per kept
    // control per pass.
    state.counters["writes_per_kept"] = static_cast<double>(video.writes + camera.writes) / (2.0 * n * kept);
    state.counters["restored_per_run"] = static_cast<double>(restored) / n;
    state.counters["reapply_us"] = ours / n * 1e6;
    state.counters["bare_writes_us"] = bare / n * 1e6;
    // Above 1 means re-applying costs more than writing the same values directly.
    state.counters["ratio_to_bare_writes"] = ours / bare;
    // How many re-applies one re-scan of the cameras and controls would cost in time.
    state.counters["ratio_of_a_rescan"] = rescan / ours;
}
// With manual time, the reported figure is the `SetIterationTime` value, the apply pass alone.
BENCHMARK(BM_ReapplyControlValues)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace lensorva::bench
