#!/usr/bin/env bash
# Size and speed of WebAssembly build variants, side by side: each variant is
# built into build-wasm-trials/NAME (package beside it), then one Node process
# times them all, interleaved, on the benchmark's rotating payloads.
#   bench/js/builds.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
out=build-wasm-trials
mkdir -p "$out"
# name | library flags | hot files' flags | link optimisation. emcc keeps the
# -fno-inline-functions of a first -Oz or -Os: the hot files need -finline-functions.
variants=(
  "Oz|-Oz|-Oz|-Oz"
  "O3|-O3|-O3|-O3"
  "Oz+hot O3 (no inlining)|-Oz|-O3|-O3"
  "Oz+hot O3|-Oz|-O3 -finline-functions|-O3"
  "Oz+hot O3+simd128|-Oz|-O3 -finline-functions -msimd128|-O3 -msimd128"
  "Os+hot O3|-Os|-O3 -finline-functions|-O3"
)
dirs=()
for v in "${variants[@]}"; do
  IFS='|' read -r name lib hot link <<<"$v"
  dir=$out/$(tr ' +' '__' <<<"$name")
  QRSYM_WASM_BUILD=$dir/build QRSYM_JS_DIST=$dir/dist QRSYM_WASM_FLAGS="$lib" QRSYM_WASM_HOT="$hot" \
    QRSYM_WASM_LINK_OPT="$link" scripts/build-js.sh >/dev/null 2>&1
  dirs+=("$name=$PWD/$dir/dist")
done
node bench/js/variants.mjs "${dirs[@]}"
