#!/usr/bin/env bash
# Runs one Windows program under wine; the Windows builds use it to run their
# test programs (CMAKE_CROSSCOMPILING_EMULATOR).
#   scripts/windows-run.sh PREFIX PROGRAM [ARGUMENTS...]
# PREFIX is the wine prefix, made with wineboot -i on first use. The program
# runs headless (wine's display driver needs no X server). wine's helper
# processes keep the output pipes open for seconds after the program has
# ended, so wine writes into temporary files, which are replayed afterwards
# (without carriage returns); the exit code is the program's.
set -u
prefix=$1
shift
export WINEPREFIX=$prefix
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export HOME=${HOME:-$prefix}
unset DISPLAY WAYLAND_DISPLAY

if [[ ! -f $prefix/.qrsym-ready ]]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [[ ! -f $prefix/.qrsym-ready ]]; then
      wineboot -i >/dev/null 2>&1 && wineserver -w && touch "$prefix/.qrsym-ready"
    fi
  ) 9>"$prefix.lock"
  if [[ ! -f $prefix/.qrsym-ready ]]; then
    echo "windows-run.sh: could not create the wine prefix $prefix" >&2
    exit 125
  fi
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
wine "$@" >"$tmp/out" 2>"$tmp/err" </dev/null
rc=$?
tr -d '\r' <"$tmp/out"
tr -d '\r' <"$tmp/err" >&2
exit $rc
