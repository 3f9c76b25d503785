#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer + UndefinedBehaviorSanitizer)
# in build-fuzz and runs every target for a bounded time, starting from the seed
# corpus in tests/fuzz/corpus. Fails when any target reports a finding (crash,
# sanitizer report, leak, time-out, memory limit); the input that caused it is
# saved under build-fuzz/findings/.
#   scripts/fuzz.sh [seconds per target, default 60] [parallel jobs per target, default 1]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=${2:-1}
build=build-fuzz

CC=clang CXX=clang++ cmake -S tests/fuzz -B "$build" -DQRSYM_WERROR=ON >/dev/null
cmake --build "$build" -j "$(nproc)"

# Longest input of each target: a selector byte and the 7152-byte WorkSpace,
# or the 7100 data bytes a request carries (plus the version byte).
max_len() {
  case $1 in
    qr_export | micro_export) echo 7153 ;;
    tilde) echo 7100 ;;
    auto_segment) echo 7101 ;;
    rmqr) echo 512 ;;
    *) echo 8192 ;;
  esac
}

mkdir -p "$build/findings" "$build/logs"
failed=()
total_runs=0
for binary in "$build"/fuzz_*; do
  name=${binary##*/fuzz_}
  work="$build/corpus/$name"
  mkdir -p "$work"
  log="$build/logs/$name.log"
  args=(-max_total_time="$seconds" -max_len="$(max_len "$name")" -timeout=10 -rss_limit_mb=2048
        -artifact_prefix="$build/findings/$name-" -print_final_stats=1)
  if [[ $jobs -gt 1 ]]; then args+=(-fork="$jobs"); fi
  echo "== fuzz_$name: ${seconds}s"
  status=0
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$binary" "${args[@]}" "$work" "tests/fuzz/corpus/$name" >"$log" 2>&1 || status=$?
  runs=$(awk '/stat::number_of_executed_units/ {s += $2} END {print s + 0}' "$log")
  if [[ $runs -eq 0 ]]; then  # fork mode: the count of the last status line
    runs=$(grep -Eo '^#[0-9]+' "$log" | tail -1 | tr -d '#' || true)
  fi
  cov=$(grep -Eo 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -1 || true)
  echo "   executions: ${runs:-0}  ${cov}  corpus: $(ls "$work" | wc -l) files"
  total_runs=$((total_runs + ${runs:-0}))
  if [[ $status -ne 0 ]]; then
    echo "   FINDING (exit $status), log: $log" >&2
    grep -E 'ERROR:|runtime error|fuzz check failed|Test unit written' "$log" | head -5 >&2 || true
    failed+=("$name")
  fi
done
echo "== fuzzing: $total_runs executions in all"
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzz findings in: ${failed[*]}" >&2
  echo "once fixed, keep each input in tests/fuzz/regressions/<target>/ so the test suite replays it" >&2
  exit 1
fi
