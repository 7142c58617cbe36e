#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The style checks CI runs: every source file formatted as .clang-format says, and
# clang-tidy's checks of .clang-tidy (the naming dialect and a few bug-prone patterns)
# over the program's own sources (tests keep their own names). Needs clang-format and
# clang-tidy (scripts/install-deps.sh --style).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --style
# Every source file carries the licence line (scripts/add-spdx.sh adds it).
if ! missing=$(scripts/add-spdx.sh --list); then
  printf 'No SPDX-License-Identifier line (scripts/add-spdx.sh adds it):\n%s\n' "$missing"
  exit 1
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run --Werror "${files[@]}"
cmake -S . -B build-tidy -DCMAKE_BUILD_TYPE=Release -DLENSORVA_BUILD_BENCH=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
run-clang-tidy -p build-tidy -quiet -j "$(nproc)" \
  "^$(pwd)/(about|app|camera|ipc|keeper|platform|processing|record|view|tools)/([^/]+/)?[^/]+\.cpp$"
