#!/usr/bin/env bash
# The capture-thread / frame-worker / GUI hand-over tests under ThreadSanitizer, in a
# folder of their own (build-tsan-handover/): only the sources those tests need are
# built with -fsanitize=thread. Arguments go to the test program (e.g. --gtest_repeat=20).
set -euo pipefail
cd "$(dirname "$0")/.."
out=build-tsan-handover
mkdir -p "$out"
flags="-std=c++20 -O1 -g -fsanitize=thread -fPIC -I. -Itests $(pkg-config --cflags Qt6Gui Qt6Core) -I/usr/include/opencv4"
sources="processing/frame_worker processing/display_picture processing/image_process processing/image_to_bitmap
         processing/frame_error platform/capture_thread tests/unit/frame_worker_test tests/unit/capture_thread_test"
launcher=""
command -v ccache >/dev/null && launcher=ccache
pids=()
for source in $sources; do
    $launcher g++ $flags -w -c "$source.cpp" -o "$out/$(echo "$source" | tr / _).o" &
    pids+=($!)
    if [ "${#pids[@]}" -ge 2 ]; then wait "${pids[0]}"; pids=("${pids[@]:1}"); fi
done
for pid in "${pids[@]}"; do wait "$pid"; done
g++ -fsanitize=thread "$out"/*.o $(pkg-config --libs Qt6Gui Qt6Core) -lopencv_core -lopencv_imgproc \
    -lgtest -lgtest_main -pthread -o "$out/handover_tsan"
TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}" exec "$out/handover_tsan" --gtest_filter='FrameWorker*:CaptureThread*' "$@"
