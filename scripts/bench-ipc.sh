#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds and runs the local socket benchmark once: round trips to the running program (idle
# and capturing 1080p), four clients at once, against a bare echo server; about half a minute.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DLENSORVA_BUILD_BENCH=ON -DLENSORVA_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench -j"$(nproc)" --target ipc_socket_bench
exec build-bench/ipc_socket_bench "$@"
