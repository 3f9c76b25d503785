#!/usr/bin/env bash
# The whole process, start-up included, side by side: the qrsym program,
# qrencode and zint each write the same short URL as a PNG file (level L,
# 3-pixel modules, a 4-module quiet zone: the same 99 x 99 picture).
#   scripts/bench-process.sh QRSYM_PROGRAM [ROUNDS, default 11] [RUNS per round, default 200]
# hyperfine times the three in every round, the one going first rotating
# between rounds, so that all three see the same machine load; the figures
# are the min, median and max over the rounds of the ratios of the medians.
set -euo pipefail
program=$1
rounds=${2:-11}
runs=${3:-200}
url='https://qrsym.example/start'

dir=$(mktemp -d /dev/shm/qrsym-process.XXXXXX)
trap 'rm -rf "$dir"' EXIT
names=(qrsym qrencode zint)
commands=(
  "$program -l L -s 3 -m 12 -o $dir/qrsym.png $url"
  "qrencode -l L -s 3 -m 4 -o $dir/qrencode.png $url"
  "zint -b QRCODE --secure=1 --scale=1.5 --quietzones -o $dir/zint.png -d $url"
)

# Every program must write its file before it is timed.
for i in 0 1 2; do
  # shellcheck disable=SC2086
  ${commands[i]} >/dev/null
  [[ -s $dir/${names[i]}.png ]] || {
    echo "bench-process.sh: ${names[i]} wrote no PNG file" >&2
    exit 1
  }
done

# The median time of each command of a hyperfine JSON export, by name.
medians() {
  awk '/"command":/ { gsub(/[",]/, "", $2); name = $2 }
       /"median":/ { gsub(/,/, "", $2); print name, $2 }' "$1"
}

ratios=$dir/ratios
: >"$ratios"
for ((round = 0; round < rounds; round++)); do
  args=()
  for k in 0 1 2; do
    i=$(((round + k) % 3))
    args+=(-n "${names[i]}" "${commands[i]}")
  done
  # (Its warnings about outliers on a busy machine are left out.)
  hyperfine -N --style none --warmup 20 --runs "$runs" --export-json "$dir/round.json" \
    "${args[@]}" >"$dir/hyperfine.log" 2>&1 || {
    cat "$dir/hyperfine.log" >&2
    exit 1
  }
  medians "$dir/round.json" | awk '
    { t[$1] = $2 }
    END { printf "%.4f %.4f %.6f %.6f %.6f\n", t["qrsym"] / t["qrencode"], t["qrsym"] / t["zint"],
                 t["qrsym"], t["qrencode"], t["zint"] }' >>"$ratios"
done

echo "whole process, short URL to PNG: $rounds rounds of $runs runs each"
awk '{ q += $3; e += $4; z += $5 }
     END { printf "mean of the median times: qrsym %.2f ms, qrencode %.2f ms, zint %.2f ms\n",
                  1000 * q / NR, 1000 * e / NR, 1000 * z / NR }' "$ratios"
for column in 1 2; do
  peer=$([[ $column == 1 ]] && echo qrencode || echo zint)
  sort -n -k"$column,$column" "$ratios" | awk -v c="$column" -v peer="$peer" '
    { r[NR] = $c }
    END { printf "qrsym / %-8s  min %.3f  median %.3f  max %.3f\n", peer, r[1], r[int((NR + 1) / 2)], r[NR] }'
done
