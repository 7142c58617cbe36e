#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the programs and starts Lensorva; arguments go to the program.
# Only what running needs is built here; scripts/test.sh builds the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
LENSORVA_BUILD_TARGETS="lensorva lensorva-ctl" scripts/build.sh
exec build/lensorva "$@"
