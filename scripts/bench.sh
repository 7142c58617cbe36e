#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the benchmarks into build-bench/ (Release) and runs them once; they are not part of the tests.
# Arguments go to the benchmark program (for example --benchmark_filter=FrameToBitmap).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DLENSORVA_BUILD_BENCH=ON -DLENSORVA_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench -j"$(nproc)" --target lensorva_bench
QT_QPA_PLATFORM=offscreen exec build-bench/lensorva_bench "$@"
