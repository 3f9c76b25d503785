#!/usr/bin/env bash
# Builds the benchmark programs and runs qrsym side by side with libqrencode,
# then drawing beside encoding (bench_draw), then the whole qrsym program with
# qrencode and zint (scripts/bench-process.sh) and the batch comparison of
# the programs (scripts/batch-bench.sh).
#   scripts/bench.sh [--rounds=N] [Google Benchmark flags]
# JOBS limits the parallel build (default: all processors).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --bench
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DQRSYM_BUILD_BENCH=ON \
  -DQRSYM_BUILD_TOOLS=ON -DQRSYM_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench -j "${JOBS:-$(nproc)}" --target bench_vs_libqrencode bench_draw qrsym_cli
# BMP files go to a memory file system so that the disk does not dominate.
dir=$(mktemp -d /dev/shm/qrsym-bench.XXXXXX)
trap 'rm -rf "$dir"' EXIT
QRSYM_BENCH_DIR="$dir" build-bench/bin/bench_vs_libqrencode --benchmark_min_time=0.2 "$@"
echo
# Drawing beside encoding: PNG and SVG of a version-10 symbol into memory.
build-bench/bin/bench_draw --benchmark_min_time=0.2 "$@"
echo
scripts/bench-process.sh build-bench/bin/qrsym
echo
scripts/batch-bench.sh build-bench/bin/qrsym
