// SPDX-License-Identifier: GPL-3.0-or-later
// Loading a large INI file: the parse and one look-up per key must grow with the number
// of keys, not with its square. Measured against a plain split of the same bytes into
// lines, in the same run.
#include "camera/control_values.h"
#include "platform/ini_file.h"

#include <QByteArray>
#include <QList>
#include <benchmark/benchmark.h>

#include <chrono>

namespace lensorva::bench {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A control values file with `keys` controls of the device's own names.
QByteArray ControlValuesFile(int keys)
{
    QByteArray bytes = "[Camera]\nName=Bench cam\nIdentity=serial/1\n\n[Controls]\nVideoProcAmp_Brightness=10 manual\n";
    for (int i = 0; i < keys; ++i)
        bytes += "Device Control " + QByteArray::number(i) + '=' + QByteArray::number(i % 7) + '\n';
    return bytes;
}

void BM_LoadLargeIniFile(benchmark::State& state)
{
    const int keys = static_cast<int>(state.range(0));
    const QByteArray bytes = ControlValuesFile(keys);
    double ours = 0, reading = 0, split = 0;
    for (auto _ : state) {
        // Baseline: the same bytes cut into lines, nothing more.
        auto start = Clock::now();
        const QList<QByteArray> lines = bytes.split('\n');
        benchmark::DoNotOptimize(lines.size());
        split += SecondsSince(start);

        // The document and a look-up of every key, as any reader of the file does.
        start = Clock::now();
        const IniFile ini = IniFile::Parse(bytes);
        long long found = 0;
        for (const QString& key : ini.Keys(QStringLiteral("Controls")))
            found += ini.Value(QStringLiteral("Controls"), key).has_value();
        benchmark::DoNotOptimize(found);
        const double elapsed = SecondsSince(start);
        ours += elapsed;
        state.SetIterationTime(elapsed);

        // The whole reading of a kept file.
        start = Clock::now();
        const auto values = ParseControlValues(bytes);
        benchmark::DoNotOptimize(values->extras.size());
        reading += SecondsSince(start);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["keys"] = keys;
    state.counters["parse_and_look_up_s"] = ours / n;
    state.counters["control_values_read_s"] = reading / n;
    state.counters["ratio_to_line_split"] = ours / split;
    state.counters["read_ratio_to_line_split"] = reading / split;
}
BENCHMARK(BM_LoadLargeIniFile)->Arg(10000)->Arg(100000)->Arg(200000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace lensorva::bench
