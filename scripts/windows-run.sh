#!/usr/bin/env bash
# Runs one Windows program under wine; the Windows builds use it to run their
# test programs (CMAKE_CROSSCOMPILING_EMULATOR).
#   scripts/windows-run.sh PREFIX PROGRAM [ARGUMENTS...]
# PREFIX is the wine prefix, made with wineboot -i on first use. The program
# runs headless (wine's display driver needs no X server). wine's helper
# processes keep the output pipes open for seconds after the program has
# ended, so wine writes into temporary files, which are replayed afterwards
# (without carriage returns); the exit code is the program's.
#
# wine itself sometimes fails under load: when a 32-bit process ends while
# one of its threads is still starting (every GoogleTest program starts a
# thread and may end soon after), that thread's signal handler in wine can
# crash the whole process with SIGSEGV, or its request to the wineserver can
# fail ("wine client error"; the run keeps its result when the program had
# ended well). Such a run tells nothing about the program, so it runs again,
# once, saying so on stderr. An exception of the program (wine
# ends it with the exception code: 0xC0000005 gives 5), a failed test or a
# second failure of wine is the result.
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

# Runs wine once. Sets rc to its exit status and failure to why wine itself
# failed, empty when it did not. perl reports a death by a signal apart from
# an exit code: bash's $? cannot tell them apart (a division by zero in the
# program, 0xC0000094, ends it with 0x94 = 148, which is also "signal 20").
run_wine() {
  rm -f "$tmp/signal"
  perl -e 'my $file = shift; system { $ARGV[0] } @ARGV; my $status = $?;
    exit 127 if $status == -1;
    exit $status >> 8 unless $status & 127;
    open(my $f, ">", $file) or die "$file: $!"; print $f ($status & 127); close $f;
    exit 128 + ($status & 127);' "$tmp/signal" wine "$@" >"$tmp/out" 2>"$tmp/err" </dev/null
  rc=$?
  failure=
  if [[ -s $tmp/signal ]]; then
    failure="crashed (signal $(<"$tmp/signal"))"
  elif [[ $rc -ne 0 ]] && grep -q '^wine client error:' "$tmp/err"; then
    failure="failed (wine client error, exit code $rc)"
  fi
}

# Replays a run's output; stderr ends with a new line.
replay() {
  tr -d '\r' <"$tmp/out" >&"$1"
  tr -d '\r' <"$tmp/err" >&2
  [[ ! -s $tmp/err || -z $(tail -c 1 "$tmp/err") ]] || echo >&2
}

run_wine "$@"
if [[ -n $failure ]]; then
  what=${1##*/}
  [[ $# -lt 2 ]] || what+=" ${*:2}"
  # The void run's output goes to stderr: stdout carries one run's output
  # (test discovery parses it).
  replay 2
  echo "windows-run.sh: wine itself $failure; running $what again once" >&2
  run_wine "$@"
  replay 1
  [[ -z $failure ]] || echo "windows-run.sh: wine itself ${failure/ / again }" >&2
else
  replay 1
fi
exit $rc
