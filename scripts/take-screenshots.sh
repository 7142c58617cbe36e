#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the screenshots that the AppStream metadata names, under Xvfb from the built-in
# simulated cameras, into resources/screenshots/ (they are published below the homepage's
# screenshots/ folder). Needs a build (scripts/build.sh) and xvfb, openbox, xdotool and
# imagemagick. Usage: scripts/take-screenshots.sh [DISPLAY NUMBER, default 97]
set -euo pipefail
cd "$(dirname "$0")/.."
display=:${1:-97}
out=resources/screenshots
tmp=$(mktemp -d)
pids=()
cleanup() {
  # The program first, the X server last.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$tmp"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1366x768x24 -nolisten tcp &
pids+=($!)
sleep 1
DISPLAY=$display openbox &
pids+=($!)
mkdir -m 0700 "$tmp/run" "$tmp/config"
# The window just started: its socket up, then the window shown, raised and maximised.
wait_for_window() {
  for _ in $(seq 100); do
    [[ -S $tmp/run/CameraControl_IPC_Server ]] && break
    sleep 0.1
  done
  window=$(xdotool search --sync --onlyvisible --class lensorva | head -n1)
  xdotool windowactivate --sync "$window"
  xdotool key --window "$window" super+Up 2>/dev/null || true
}
export DISPLAY=$display XDG_RUNTIME_DIR=$tmp/run XDG_CONFIG_HOME=$tmp/config LANG=en_US.UTF-8  # the window as an English desktop shows it
build/lensorva --simulate &
pids+=($!)
ctl() { build/lensorva-ctl --timeout 20 "$1" >/dev/null; }
wait_for_window

# The first camera's 1280x720 format, its controls moved a little, the whole picture fitted.
ctl '{"Resolution": "1280x720", "Brightness": 20, "Contrast": 40, "delay_seconds": 1}'
xdotool key --window "$window" f
sleep 1
import -window "$window" "$out/main-window.png"
kill "${pids[-1]}"
wait "${pids[-1]}" 2>/dev/null || true
unset 'pids[-1]'
for _ in $(seq 50); do
  [[ -S $tmp/run/CameraControl_IPC_Server ]] || break
  sleep 0.1
done

# What the view says when the camera is in use by another program.
cat > "$tmp/busy.json" <<'JSON'
{"cameras": [{"name": "Logitech Brio", "busy": true,
              "formats": [{"width": 1280, "height": 720, "fourcc": "MJPG"}]}]}
JSON
LENSORVA_SIMULATED_CAMERAS=$tmp/busy.json build/lensorva &
pids+=($!)
wait_for_window
ctl '{"Resolution": "1280x720", "delay_seconds": 1}'
import -window "$window" "$out/view-message.png"
rm -f "$out/second-format.png"
echo "screenshots in $out"
