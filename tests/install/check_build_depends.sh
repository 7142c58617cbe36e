#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# debian/control's Build-Depends and scripts/install-deps.sh's list name the same packages:
# the package builds on a machine the script set up, and the script installs what the
# package's build (and its tests) need. build-essential is implied by Build-Depends, and
# debhelper-compat is the build tool that install-deps.sh --package adds.
# Arguments: debian/control, scripts/install-deps.sh.
set -uo pipefail
control=$1
script=$2

build_depends=$(awk '/^Build-Depends:/ { on = 1; sub(/^Build-Depends:/, ""); print; next }
                     on && /^[ \t]/ { print; next }
                     { on = 0 }' "$control" |
  tr ',' '\n' | sed -E 's/\(.*\)//; s/\[.*\]//; s/^[[:space:]]+//; s/[[:space:]]+$//' | grep -v '^$' |
  grep -vx 'debhelper-compat' | sort -u)
script_packages=$(sed -n '/^packages=(/,/^)/p' "$script" | sed '1d;$d' | sed 's/#.*//' | tr ' ' '\n' |
  grep -v '^$' | grep -vx 'build-essential' | sort -u)

[[ -n $build_depends ]] || { echo "FAILED: no Build-Depends read from $control"; exit 1; }
[[ -n $script_packages ]] || { echo "FAILED: no package list read from $script"; exit 1; }
only_control=$(comm -23 <(echo "$build_depends") <(echo "$script_packages"))
only_script=$(comm -13 <(echo "$build_depends") <(echo "$script_packages"))
status=0
if [[ -n $only_control ]]; then
  echo "In debian/control's Build-Depends, not in install-deps.sh: $(echo $only_control)"
  status=1
fi
if [[ -n $only_script ]]; then
  echo "In install-deps.sh, not in debian/control's Build-Depends: $(echo $only_script)"
  status=1
fi
exit $status
