#!/usr/bin/env bash
# Builds qrsym twice (Release, and AddressSanitizer + UndefinedBehaviorSanitizer)
# and runs the whole test suite in both configurations; the JavaScript package
# and the web page (scripts/test-js.sh); then the qrsym API's tests (the thread
# test among them) in a ThreadSanitizer build.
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
echo "== JavaScript package and web page"
scripts/test-js.sh
echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQRSYM_SANITIZE=ON
echo "== ThreadSanitizer build: the qrsym API's tests"
cmake -S . -B build-tsan -DQRSYM_BUILD_TESTS=ON -DQRSYM_WERROR=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQRSYM_SANITIZE_THREAD=ON >/dev/null
cmake --build build-tsan -j "$jobs" --target test_api
# 2500 passes per thread there (ten thousand in the other builds): the
# sanitizer makes each encode about thirty times slower.
QRSYM_THREAD_ITERATIONS=2500 TSAN_OPTIONS=halt_on_error=1 build-tsan/bin/test_api --gtest_filter='QrsymApi*:QrsymBmp*:ApiThreads*'
echo "== Fuzzing: every libFuzzer target for about a minute"
scripts/fuzz.sh "${QRSYM_FUZZ_SECONDS:-60}"
