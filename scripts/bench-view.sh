#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The whole program against a minimal viewer, side by side under a private X server:
# a simulated 1080p30 camera shown in a 1900x1040 window by both, process CPU sampled
# from /proc over the same seconds; then the program alone on a 1 fps camera, against
# the program idle (no capture) as its baseline.
# Needs xvfb and openbox (development only, not part of the tests).
# Mode mjpg or yuyv instead: the program showing 1080p30 MJPG (or YUYV) frames of the
# fake V4L2 kernel, against a minimal viewer decoding the same frames with a plain TurboJPEG call
# (or the colour conversion) and cvtColor into a 32-bit picture.
# RUNS repeats the side-by-side measurement (fresh processes each time) and prints the
# median ratio: single runs spread by about +-10 % on a 2-core machine.
# Usage: scripts/bench-view.sh [DISPLAY-NUMBER] [SECONDS] [simulated|mjpg|yuyv] [RUNS]
#        (defaults :94, 20, simulated, 1)
set -euo pipefail
cd "$(dirname "$0")/.."
display=":${1:-94}"
seconds="${2:-20}"
mode="${3:-simulated}"
runs="${4:-1}"
build="${LENSORVA_BENCH_BUILD:-build-bench}" # another folder configured with -DLENSORVA_BUILD_BENCH=ON works too
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DLENSORVA_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target lensorva lensorva-ctl lensorva_minimal_viewer lensorva_fake_camera >/dev/null

source scripts/x-session.sh "$display" lensorva-bench-view

# CPU seconds (user + system) a process has used so far.
cpu_seconds() {
    awk -v tck="$(getconf CLK_TCK)" '{ print ($14 + $15) / tck }' "/proc/$1/stat"
}

# Starts the program on the cameras file $1 and shows camera format $2 (remote control;
# none: no capture).
start_program() {
    mkdir -p "$work/run" "$work/config"
    chmod 700 "$work/run"
    DISPLAY="$display" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config" \
        LENSORVA_SIMULATED_CAMERAS="$1" "$build"/lensorva >/dev/null 2>&1 &
    program=$!
    pids+=("$program")
    for _ in $(seq 50); do [ -S "$work/run/CameraControl_IPC_Server" ] && break; sleep 0.1; done
    [ "$2" = none ] || "$build"/lensorva-ctl --socket "$work/run/CameraControl_IPC_Server" "{\"Resolution\":\"$2\"}" >/dev/null
    DISPLAY="$display" xdotool search --sync --pid "$program" --onlyvisible windowsize %@ 1900 1040 >/dev/null 2>&1 || true
}

# Starts the program and the minimal viewer side by side ($program, $viewer).
start_pair() {
    if [ "$mode" = simulated ]; then
        start_program "$work/cameras.json" 1920x1080
        DISPLAY="$display" "$build"/lensorva_minimal_viewer "$work/cameras.json" "Bench Cam" 1920 1080 &
    else
        mkdir -p "$work/run" "$work/config"
        chmod 700 "$work/run"
        DISPLAY="$display" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config" \
            "$build"/lensorva_fake_camera program "$format" 1920 1080 30 >/dev/null 2>&1 &
        program=$!
        pids+=("$program")
        DISPLAY="$display" xdotool search --sync --pid "$program" --onlyvisible windowsize %@ 1900 1040 >/dev/null 2>&1 || true
        DISPLAY="$display" "$build"/lensorva_fake_camera viewer "$format" 1920 1080 30 >/dev/null 2>&1 &
    fi
    viewer=$!
    pids+=("$viewer")
}

format="$(echo "$mode" | tr a-z A-Z)"
label="$format (fake kernel)"
[ "$mode" = simulated ] && label=neutral
cat >"$work/cameras.json" <<'JSON'
{"cameras": [{"name": "Bench Cam", "fps": 30, "formats": [{"width": 1920, "height": 1080, "fourcc": "MJPG"}]}]}
JSON
ratios=()
for _ in $(seq "$runs"); do
    start_pair
    sleep 3 # both settle
    p0=$(cpu_seconds "$program"); v0=$(cpu_seconds "$viewer")
    sleep "$seconds"
    p1=$(cpu_seconds "$program"); v1=$(cpu_seconds "$viewer")
    line="$(awk -v p="$p1" -v p0="$p0" -v v="$v1" -v v0="$v0" -v s="$seconds" -v l="$label" 'BEGIN { p -= p0; v -= v0
        printf "1080p30 %s: program %.1f%% of a core, minimal viewer %.1f%%, ratio %.3f\n", l, 100*p/s, 100*v/s, p/v }')"
    echo "$line"
    ratios+=("${line##* }")
    kill "$program" "$viewer"
    wait "$program" "$viewer" 2>/dev/null || true
    rm -rf "$work/run" "$work/config"
done
if [ "$runs" -gt 1 ]; then
    printf '%s\n' "${ratios[@]}" | sort -g | awk '{ r[NR] = $1 } END {
        m = NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2
        printf "median ratio of %d runs: %.3f\n", NR, m }'
fi
[ "$mode" = simulated ] || exit 0

cat >"$work/slow.json" <<'JSON'
{"cameras": [{"name": "Slow Cam", "fps": 1, "formats": [{"width": 1920, "height": 1080, "fourcc": "MJPG"}]}]}
JSON
for resolution in none 1920x1080; do
    start_program "$work/slow.json" "$resolution"
    sleep 3
    p0=$(cpu_seconds "$program")
    sleep "$seconds"
    p1=$(cpu_seconds "$program")
    label="1 fps camera"
    [ "$resolution" = none ] && label="idle, no capture"
    awk -v p="$p1" -v p0="$p0" -v s="$seconds" -v l="$label" 'BEGIN { p -= p0; printf "%s: program %.1f%% of a core\n", l, 100*p/s }'
    kill "$program"
    wait "$program" 2>/dev/null || true
    rm -rf "$work/run" "$work/config"
done

# Measurements: the program on the 1080p30 camera with the Measurements panel open
# (5 measured frames a second) against the same without it, run one after the other.
for panel in 0 1; do
    mkdir -p "$work/config/lensorva"
    printf '[Measurements]\nPanel=%s\nPerSecond=5\n' "$panel" >"$work/config/lensorva/Settings.ini"
    start_program "$work/cameras.json" 1920x1080
    sleep 3
    p0=$(cpu_seconds "$program")
    sleep "$seconds"
    p1=$(cpu_seconds "$program")
    awk -v p="$p1" -v p0="$p0" -v s="$seconds" -v on="$panel" 'BEGIN { p -= p0
        printf "1080p30 measurements %s: program %.1f%% of a core\n", on ? "on (5/s)" : "off", 100*p/s }'
    kill "$program"
    wait "$program" 2>/dev/null || true
    rm -rf "$work/run" "$work/config"
done
