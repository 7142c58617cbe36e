#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Formats each manual page with man's warnings on; any warning fails.
set -uo pipefail
if ! command -v man >/dev/null; then
  echo "man is not installed (scripts/install-deps.sh installs it)"
  exit 77
fi
status=0
for page in "$@"; do
  if ! output=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null); then
    echo "$page: man failed"
    status=1
  fi
  if [[ -n "$output" ]]; then
    printf '%s: warnings:\n%s\n' "$page" "$output"
    status=1
  fi
  # mandoc's lint, style remarks included, when it is there.
  if command -v mandoc >/dev/null; then
    lint=$(mandoc -T lint -W style "$page" 2>&1)
    if [[ -n $lint ]]; then
      printf '%s: mandoc -T lint:\n%s\n' "$page" "$lint"
      status=1
    fi
  fi
  if ! LC_ALL=C.UTF-8 man -l "$page" 2>/dev/null | grep -q 'EXIT STATUS'; then
    echo "$page: formats to nothing or lacks its EXIT STATUS section"
    status=1
  fi
done
exit $status
