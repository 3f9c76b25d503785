#!/usr/bin/env bash
# Builds qrsym twice (Release, and AddressSanitizer + UndefinedBehaviorSanitizer)
# and runs the whole test suite in both configurations.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests

jobs=$(nproc)
run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DQRSYM_BUILD_TESTS=ON -DQRSYM_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

echo "== Release build"
run_suite build -DCMAKE_BUILD_TYPE=Release -DQRSYM_SANITIZE=OFF
echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQRSYM_SANITIZE=ON
echo "== Fuzzing: every libFuzzer target for about a minute"
scripts/fuzz.sh "${QRSYM_FUZZ_SECONDS:-60}"
