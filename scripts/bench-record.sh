#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What recording costs, on the program's window fed by the fake V4L2 kernel (1080p30):
#  - MJPG passed through: the program's CPU with and without recording, paired runs;
#  - YUYV encoded with H.264 on two cores (taskset -c 0,1): the recorder's threads' CPU
#    and whether it dropped frames;
#  - YUYV 640x480 encoded with FFV1.
# Each run prints what the camera sent, what the recording kept and dropped, and the
# frame rate the view measured. Needs xvfb and openbox (development only).
# Usage: scripts/bench-record.sh [DISPLAY-NUMBER] [SECONDS] [RUNS] [all|copy|h264|ffv1]
#        (defaults :95, 20, 3, all)
set -euo pipefail
cd "$(dirname "$0")/.."
display=":${1:-95}"
seconds="${2:-20}"
runs="${3:-3}"
only="${4:-all}"
build="${LENSORVA_BENCH_BUILD:-build-bench}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DLENSORVA_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j4 --target lensorva_fake_camera >/dev/null

source scripts/x-session.sh "$display" lensorva-bench-record

ticks="$(getconf CLK_TCK)"
# CPU seconds of a process, and of its threads named lensorva-record (the recorder and
# the encoder's threads it started).
cpu_seconds() { awk -v t="$ticks" '{ print ($14 + $15) / t }' "/proc/$1/stat"; }
recorder_seconds() {
    local total=0
    for task in /proc/"$1"/task/*; do
        [ "$(cat "$task/comm" 2>/dev/null)" = lensorva-record ] || continue
        total="$(awk -v t="$ticks" -v s="$total" '{ print s + ($14 + $15) / t }' "$task/stat")"
    done
    echo "$total"
}

# run FORMAT WIDTH HEIGHT PATH CODEC [CPUS [SECONDS]]: one measured run; prints its line and
# "cpu=<process % of a core> recorder=<recorder thread's %>" (an encoder's own threads are
# started by the GUI thread: they count in the process, not in the recorder's figure).
run() {
    local format=$1 width=$2 height=$3 path=$4 codec=$5 cpus=${6:-} seconds=${7:-$seconds}
    mkdir -p "$work/run" "$work/config"
    chmod 700 "$work/run"
    local prefix=()
    [ -n "$cpus" ] && prefix=(taskset -c "$cpus")
    DISPLAY="$display" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config" \
        ${prefix[@]+"${prefix[@]}"} "$build"/lensorva_fake_camera program "$format" "$width" "$height" 30 "$path" "$codec" "$seconds" \
        >"$work/out" 2>&1 &
    local program=$!
    pids+=("$program")
    sleep 1.5 # the window is up and the recording (if any) started
    local p0 r0 p1 r1
    p0=$(cpu_seconds "$program"); r0=$(recorder_seconds "$program")
    sleep "$((seconds - 1))"
    p1=$(cpu_seconds "$program"); r1=$(recorder_seconds "$program")
    wait "$program" || true
    cat "$work/out" | grep -v '^$' | tail -1
    awk -v p="$p1" -v p0="$p0" -v r="$r1" -v r0="$r0" -v s="$((seconds - 1))" \
        'BEGIN { printf "cpu=%.1f recorder=%.1f\n", 100 * (p - p0) / s, 100 * (r - r0) / s }'
    rm -rf "$work/run" "$work/config" "$work"/*.mkv
}

[[ $only = all || $only = copy ]] && echo "== 1080p30 MJPG: view alone vs view + pass-through recording (paired, $runs runs)"
for _ in $(seq "$runs"); do
    [[ $only = all || $only = copy ]] || break
    alone="$(run MJPG 1920 1080 none copy | tail -1)"
    with="$(run MJPG 1920 1080 "$work/pass.mkv" copy)"
    echo "$with" | head -1
    awk -v a="${alone#cpu=}" -v w="$(echo "$with" | tail -1)" 'BEGIN { split(w, f, "[= ]"); split(a, g, " ");
        printf "view alone %.1f%% of a core, with recording %.1f%% (recorder thread %.1f%%): +%.1f points\n",
            g[1], f[2], f[4], f[2] - g[1] }'
done

# paired NAME FORMAT WIDTH HEIGHT CODEC CPUS SECONDS: the view alone, then with the recording.
paired() {
    local alone with
    alone="$(run "$2" "$3" "$4" none "$5" "$6" "$7" | tail -1)"
    with="$(run "$2" "$3" "$4" "$work/$1.mkv" "$5" "$6" "$7")"
    echo "$with" | head -1
    awk -v a="${alone#cpu=}" -v w="$(echo "$with" | tail -1)" 'BEGIN { split(w, f, "[= ]"); split(a, g, " ");
        printf "view alone %.1f%% of a core, with recording %.1f%%: the recording costs %.1f%% of a core\n",
            g[1], f[2], f[2] - g[1] }'
}

if [[ $only = all || $only = h264 ]]; then
    echo "== 1080p30 YUYV encoded with H.264 on cores 0,1 (60 s)"
    paired h264 YUYV 1920 1080 h264 0,1 60
fi
if [[ $only = all || $only = ffv1 ]]; then
    echo "== 640x480 YUYV encoded with FFV1"
    paired ffv1 YUYV 640 480 ffv1 "" "$seconds"
fi
