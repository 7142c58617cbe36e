#!/usr/bin/env bash
# desktop-file-validate on the desktop entry. Validators before 0.27 (Debian 12 has 0.26)
# predate the key SingleMainWindow of the entry format 1.5 and call it an error; that one
# line is let through, every other error or warning fails.
set -uo pipefail
if ! command -v desktop-file-validate >/dev/null; then
  echo "desktop-file-validate is not installed (scripts/install-deps.sh installs it)"
  exit 77
fi
entry=$1
output=$(desktop-file-validate "$entry" 2>&1)
status=$?
remaining=$(grep -v ': hint: ' <<<"$output" |
  grep -v 'error: file contains key "SingleMainWindow" in group "Desktop Entry", but keys extending the format should start with "X-"' |
  grep -v '^$')
[[ -n $output ]] && echo "$output"
if [[ -n $remaining ]]; then
  echo "FAILED: the desktop entry has errors or warnings"
  exit 1
fi
grep -qx 'SingleMainWindow=true' "$entry" || { echo "FAILED: no SingleMainWindow=true"; exit 1; }
# Without other complaints, only the known one can have failed the validator.
((status == 0)) || grep -q 'SingleMainWindow' <<<"$output" || exit 1
exit 0
