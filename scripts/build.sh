#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures and builds Lensorva into build/ (Release); arguments go to cmake's configure
# step. LENSORVA_BUILD_TARGETS names the targets to build (default: everything).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
targets=()
for target in ${LENSORVA_BUILD_TARGETS:-}; do
  targets+=(--target "$target")
done
cmake --build build -j"$(nproc)" "${targets[@]}"
