#!/usr/bin/env bash
# Batch speed, side by side in one run: short URLs to PNG files in a memory
# file system, one file per line, made by
#   - qrsym --batch on 1, 2, 4, ... threads and on every processor,
#   - xargs -P <processors> running the qrencode program once per line,
#   - zint --batch (one thread).
#   scripts/batch-bench.sh [QRSYM_PROGRAM] [LINES]   (default build/bin/qrsym, 100000)
# Every tool writes PNG at its default module size, margin and level; the
# figure is symbols (files) per second over the whole run.
set -euo pipefail
cd "$(dirname "$0")/.."
qrsym=$(realpath "${1:-build/bin/qrsym}")
lines=${2:-100000}
cores=$(nproc)
for tool in qrencode zint xargs; do
  command -v "$tool" >/dev/null || { echo "batch-bench: $tool is missing" >&2; exit 1; }
done
[[ -x "$qrsym" ]] || { echo "batch-bench: no program at $qrsym: build it first" >&2; exit 1; }

dir=$(mktemp -d /dev/shm/qrsym-batch.XXXXXX)
trap 'rm -rf "$dir"' EXIT
awk -v n="$lines" 'BEGIN { for (i = 1; i <= n; ++i) printf "https://example.com/t/%06d\n", i }' \
  >"$dir/urls.txt"
awk '{ printf "-o out/%06d.png %s\n", NR, $0 }' "$dir/urls.txt" >"$dir/qrencode-args.txt"

# Runs a command in a fresh output folder; prints its wall time in seconds.
timed() {
  rm -rf "$dir/out"
  mkdir "$dir/out"
  local start end
  start=$(date +%s.%N)
  (cd "$dir" && "$@") >/dev/null 2>&1
  end=$(date +%s.%N)
  local made
  made=$(find "$dir/out" -type f | wc -l)
  if [[ "$made" -ne "$lines" ]]; then
    echo "batch-bench: $* made $made files, not $lines" >&2
    exit 1
  fi
  echo "$end - $start" | bc -l
}

rate() { printf '%.0f' "$(echo "$lines / $1" | bc -l)"; }

printf '%d short URLs to PNG files in %s (%d processors)\n\n' "$lines" /dev/shm "$cores"
printf '%-40s %10s %12s\n' "run" "seconds" "symbols/s"
declare -A seconds
threads=()
for ((j = 1; j < cores; j *= 2)); do threads+=("$j"); done
threads+=("$cores")
for j in "${threads[@]}"; do
  seconds[qrsym$j]=$(timed "$qrsym" --batch urls.txt -q -j "$j" -o 'out/%n.png')
  printf '%-40s %10.2f %12s\n' "qrsym --batch -j $j" "${seconds[qrsym$j]}" \
    "$(rate "${seconds[qrsym$j]}")"
done
seconds[qrencode]=$(timed xargs -P "$cores" -n 3 qrencode <"$dir/qrencode-args.txt")
printf '%-40s %10.2f %12s\n' "xargs -P $cores qrencode (once per line)" "${seconds[qrencode]}" \
  "$(rate "${seconds[qrencode]}")"
seconds[zint]=$(timed zint -b 58 --batch -i urls.txt -o 'out/~~~~~~.png')
printf '%-40s %10.2f %12s\n' "zint --batch" "${seconds[zint]}" "$(rate "${seconds[zint]}")"

all=${seconds[qrsym$cores]}
printf '\nqrsym on %d threads: %.1f x xargs + qrencode, %.1f x zint --batch\n' "$cores" \
  "$(echo "${seconds[qrencode]} / $all" | bc -l)" "$(echo "${seconds[zint]} / $all" | bc -l)"
