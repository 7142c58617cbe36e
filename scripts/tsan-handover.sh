#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The capture-thread / frame-worker / GUI hand-over, frame tap and recording tests under ThreadSanitizer, in a
# folder of their own (build-tsan-handover/): only the sources those tests need are
# built with -fsanitize=thread. Arguments go to the test program (e.g. --gtest_repeat=20).
set -euo pipefail
cd "$(dirname "$0")/.."
out=build-tsan-handover
mkdir -p "$out"
flags="-std=c++20 -O1 -g -fsanitize=thread -fPIC -I. -Itests $(pkg-config --cflags Qt6Gui Qt6Core) -I/usr/include/opencv4"
sources="processing/frame_worker processing/display_picture processing/image_process processing/image_to_bitmap
         processing/frame_error processing/frame_analysis processing/frame_measurement processing/focus_peaking
         processing/captured_frame_render processing/decode_scale processing/frame_recipe
         platform/capture_thread platform/frame_tap platform/frame_decoder platform/jpeg_decoder platform/serial_colour
         platform/pixel_format platform/jpeg_encoder record/matroska_writer record/recording_file
         record/recording_format record/recording_session tests/support/ffprobe
         tests/unit/frame_worker_test tests/unit/capture_thread_test tests/unit/frame_tap_test
         tests/unit/recording_session_test"
launcher=""
command -v ccache >/dev/null && launcher=ccache
pids=()
for source in $sources; do
    $launcher g++ $flags -w -c "$source.cpp" -o "$out/$(echo "$source" | tr / _).o" &
    pids+=($!)
    if [ "${#pids[@]}" -ge 2 ]; then wait "${pids[0]}"; pids=("${pids[@]:1}"); fi
done
for pid in "${pids[@]}"; do wait "$pid"; done
g++ -fsanitize=thread "$out"/*.o $(pkg-config --libs Qt6Gui Qt6Core) -lopencv_core -lopencv_imgproc -lturbojpeg \
    $(pkg-config --libs libavformat libavcodec libavutil libswscale) \
    -lgtest -lgtest_main -pthread -o "$out/handover_tsan"
# OpenCV's thread pool (TBB) is not built with ThreadSanitizer: what it reports inside itself is not ours.
# The recording tests start ffprobe (a fork after threads): allowed.
printf 'race:libtbb.so\n' > "$out/tsan.supp"
TSAN_OPTIONS="halt_on_error=1 die_after_fork=0 suppressions=$PWD/$out/tsan.supp ${TSAN_OPTIONS:-}" exec "$out/handover_tsan" --gtest_filter='FrameWorker*:CaptureThread*:FrameTap*:*Recording*:Matroska*' "$@"
