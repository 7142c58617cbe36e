#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# desktop-file-validate on the desktop entry: any error or warning fails (hints are let
# through). The entry uses only keys that Debian 12's validator (0.26) knows.
set -uo pipefail
if ! command -v desktop-file-validate >/dev/null; then
  echo "desktop-file-validate is not installed (scripts/install-deps.sh installs it)"
  exit 77
fi
entry=$1
output=$(desktop-file-validate "$entry" 2>&1)
status=$?
[[ -n $output ]] && echo "$output"
if ((status != 0)) || grep -v ': hint: ' <<<"$output" | grep -q .; then
  echo "FAILED: the desktop entry has errors or warnings"
  exit 1
fi
exit 0
