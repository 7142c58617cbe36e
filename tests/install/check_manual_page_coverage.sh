#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that the manual pages cover what the programs and the README offer: every long
# option that a program's --help lists appears in its page, and every request member and
# command of the README's lensorva-ctl examples appears in lensorva-ctl's page.
# Arguments: README, then pairs of a program and its manual page (lensorva-ctl's included).
# Each failure names the missing item and where it comes from.
set -uo pipefail
if ! command -v man >/dev/null; then
  echo "man is not installed (scripts/install-deps.sh installs it)"
  exit 77
fi
readme=$1
shift

# The page as plain text on one long line per paragraph; ASCII hyphens in the C locale.
page_text() {
  LC_ALL=C MANWIDTH=1000 man -l "$1" 2>/dev/null | col -bx
}

status=0
ctl_page=
while (($# >= 2)); do
  program=$1
  page=$2
  shift 2
  name=$(basename "$program")
  [[ $name == lensorva-ctl ]] && ctl_page=$page
  text=$(page_text "$page")
  [[ -n $text ]] || { echo "$page formats to nothing"; status=1; continue; }
  help=$("$program" --help 2>&1)
  while read -r option; do
    [[ -z $option ]] && continue
    if ! grep -qF -- "$option" <<<"$text"; then
      echo "$(basename "$page") lacks the option $option (listed by $name --help)"
      status=1
    fi
  done < <(grep -oE -- '--[a-z][a-z0-9-]*' <<<"$help" | sort -u)
done

if [[ -z $ctl_page ]]; then
  echo "no manual page of lensorva-ctl given"
  exit 1
fi
ctl_text=$(page_text "$ctl_page")
# The JSON of the README's lensorva-ctl lines: member names and the commands' names.
examples=$(grep -E 'lensorva-ctl' "$readme" | grep -oE "'\{[^']*\}'")
members=$(grep -oE '"[^"]+"[[:space:]]*:' <<<"$examples" | sed -E 's/^"([^"]+)".*/\1/' | sort -u)
commands=$(grep -oE '"command"[[:space:]]*:[[:space:]]*"[^"]+"' <<<"$examples" | sed -E 's/.*"([^"]+)"$/\1/' | sort -u)
while read -r member; do
  [[ -z $member ]] && continue
  # A control's auto mode is documented once, as auto_<name>.
  [[ $member == auto_* ]] && member=auto_
  if ! grep -qF -- "$member" <<<"$ctl_text"; then
    echo "$(basename "$ctl_page") lacks the request member \"$member\" (used in the README)"
    status=1
  fi
done <<<"$members"
while read -r command; do
  [[ -z $command ]] && continue
  if ! grep -qF -- "$command" <<<"$ctl_text"; then
    echo "$(basename "$ctl_page") lacks the command \"$command\" (used in the README)"
    status=1
  fi
done <<<"$commands"
exit $status
