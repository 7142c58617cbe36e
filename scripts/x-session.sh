# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the benchmarks that run the window: a private X server (1920x1080) with openbox
# on DISPLAY $1, a work folder in $work (prefix $2), and $pids, whose processes are ended
# (and the folder removed) when the script exits. Needs xvfb and openbox.
work="$(mktemp -d "/tmp/$2-XXXXXX")"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
Xvfb "$1" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
sleep 1
DISPLAY="$1" openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1
