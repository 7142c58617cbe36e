#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary prefix and checks that every file is there and that the
# installed programs run from there without the build folder: --version, --help, and the
# simulated cameras answering a request on the local socket.
# Arguments: cmake, build folder, project version, the installed files relative to the prefix.
set -uo pipefail
cmake=$1
build=$2
version=$3
shift 3

tmp=$(mktemp -d)
program=
cleanup() {
  if [[ -n "$program" ]]; then
    kill "$program" 2>/dev/null
    wait "$program" 2>/dev/null
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*"
  exit 1
}

prefix=$tmp/prefix
"$cmake" --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log"; fail "cmake --install"; }

for file in "$@"; do
  [[ -f "$prefix/$file" && -s "$prefix/$file" ]] || fail "$file is missing or empty"
done
for program_file in "$prefix"/bin/*; do
  [[ -x "$program_file" ]] || fail "$program_file is not executable"
done

# The metadata, its desktop entry and its icon fit together as installed.
if command -v appstreamcli >/dev/null; then
  appstreamcli validate-tree --no-net "$prefix" || fail "appstreamcli validate-tree"
fi

# The installed copies, not the ones in the build folder.
output=$("$prefix/bin/lensorva" --version) || fail "lensorva --version failed"
[[ "$output" == "lensorva $version" ]] || fail "lensorva --version printed '$output'"
"$prefix/bin/lensorva-ctl" --help | grep -q 'Usage: lensorva-ctl' || fail "lensorva-ctl --help"
if [[ -x "$prefix/bin/lensorva-sign" ]]; then
  # Its usage error is fine; not starting (126, 127) or a crash (a signal) is not.
  "$prefix/bin/lensorva-sign" --help >/dev/null 2>&1
  status=$?
  ((status < 126)) || fail "lensorva-sign --help ended with status $status"
fi

mkdir -m 0700 "$tmp/run" "$tmp/config"
XDG_RUNTIME_DIR=$tmp/run XDG_CONFIG_HOME=$tmp/config QT_QPA_PLATFORM=offscreen \
  "$prefix/bin/lensorva" --simulate >"$tmp/lensorva.log" 2>&1 &
program=$!
socket=$tmp/run/CameraControl_IPC_Server
for _ in $(seq 150); do
  [[ -S "$socket" ]] && break
  kill -0 "$program" 2>/dev/null || { cat "$tmp/lensorva.log"; fail "the installed lensorva ended early"; }
  sleep 0.1
done
response=$("$prefix/bin/lensorva-ctl" --socket "$socket" '{}') || { cat "$tmp/lensorva.log"; fail "no response"; }
[[ "$response" == *'"OK: Parameters updated"'* ]] || fail "unexpected response $response"
kill -TERM "$program"
wait "$program" || fail "lensorva ended with status $? after SIGTERM"
program=
# It found the built-in demo cameras: the first one is the session it saved.
grep -q '^CameraName=..*' "$tmp/config/lensorva/Settings.ini" || fail "no demo camera in the saved settings"
echo "installed and ran from $prefix"
