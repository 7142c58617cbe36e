#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a checker (its arguments follow); exit 77 (skipped) when the checker is not installed.
set -uo pipefail
if ! command -v "$1" >/dev/null; then
  echo "$1 is not installed (scripts/install-deps.sh installs it)"
  exit 77
fi
exec "$@"
