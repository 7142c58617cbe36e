#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Puts the licence line at the top of every tracked source file that lacks it, in that
# file's comment syntax: C++ sources and headers (// ...), CMake files and shell scripts
# and Python (# ..., after the #! line of a script). Files that have it are left as they are.
# With --list, changes nothing and prints the files that lack it (exit 1 if any do).
set -euo pipefail
cd "$(dirname "$0")/.."
readonly tag='SPDX-License-Identifier: GPL-3.0-or-later'
list_only=false
[[ ${1:-} == --list ]] && list_only=true

mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.h.in' 'CMakeLists.txt' '*/CMakeLists.txt' '*.cmake' '*.sh' '*.py' \
  debian/rules .ci/run)
missing=0
for file in "${files[@]}"; do
  [[ -f $file ]] || continue
  head -n 3 "$file" | grep -qF "$tag" && continue
  missing=1
  if $list_only; then
    echo "$file"
    continue
  fi
  case $file in
    *.cpp | *.h | *.h.in) line="// $tag" ;;
    *) line="# $tag" ;;
  esac
  if head -n 1 "$file" | grep -q '^#!'; then
    sed -i "1a $line" "$file"
  else
    sed -i "1i $line" "$file"
  fi
done
if $list_only && ((missing)); then
  exit 1
fi
exit 0
