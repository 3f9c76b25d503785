#!/usr/bin/env bash
# Builds the npm package in js/: the library's qrsym API as one WebAssembly
# module (js/dist/qrsym.wasm) and the package's ES module, CommonJS entry and
# type declarations beside it. Needs Debian's emscripten (scripts/install-deps.sh
# --tests installs it).
#   scripts/build-js.sh            the package
#   QRSYM_WASM_FLAGS="..." scripts/build-js.sh   other optimisation flags (trials)
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v emcc >/dev/null 2>&1; then
  echo "emcc not found: install emscripten with  sudo apt-get install emscripten" >&2
  exit 1
fi
# Debian's emscripten runs its JavaScript tools with the system's node modules.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

build=${QRSYM_WASM_BUILD:-build-wasm}
dist=${QRSYM_JS_DIST:-js/dist}
# The library at -Oz, its hot files (masking, Reed-Solomon, placement,
# segmentation) at QRSYM_WASM_HOT (-O2); the link optimises at -O3, which
# keeps each function's own level (-Oz functions stay size-optimised).
# emcc adds -fno-inline-functions when the command line's first level is -Oz or -Os,
# and a later -O3 keeps it: without -finline-functions the hot files' own
# functions would never be inlined (slower than -Oz).
opt=${QRSYM_WASM_FLAGS:--Oz}
hot=${QRSYM_WASM_HOT:--O2 -finline-functions}
link=${QRSYM_WASM_LINK_OPT:--O3}
# QRSYM_HOST_KANJI_CHARACTERS: the package decodes the Kanji table's
# characters with the platform's Shift JIS decoder at start-up, so the module
# stores only which codes there are. QRSYM_PLAIN_PICTURES: no logo drawing,
# module and finder shapes, BMP or XPM, which the package does not offer (the
# library refuses them with QRSYM_ERR_NOT_BUILT); the logo budget (the
# largest safe area, an encode that reserves one) stays.
common=(-flto -fno-exceptions -fno-rtti -DNDEBUG -DQRSYM_HOST_KANJI_CHARACTERS -DQRSYM_PLAIN_PICTURES)

emcmake cmake -S . -B "$build" -Wno-dev -DQRSYM_FIXED_INTERFACE=OFF -DQRSYM_BUILD_TOOLS=OFF \
  -DQRSYM_BUILD_TESTS=OFF -DQRSYM_WITH_PNG=OFF -DCMAKE_BUILD_TYPE=Release -DQRSYM_HOT_FLAGS="$hot" \
  -DCMAKE_CXX_FLAGS_RELEASE="$opt ${common[*]}" >/dev/null
cmake --build "$build" -j "$(nproc)" --target qrsym_static >/dev/null

# The functions the package calls; the drawing layer's where the library has it.
functions=(qrsym_options_init qrsym_error_details_init qrsym_version qrsym_encode_detailed
           qrsym_encode_sequence qrsym_symbol_free qrsym_symbol_width qrsym_symbol_height
           qrsym_symbol_modules qrsym_symbol_kind qrsym_symbol_version qrsym_symbol_level
           qrsym_symbol_mask qrsym_symbol_segment_count qrsym_symbol_segment qrsym_rmqr_size
           qrsym_rmqr_version qrsymjs_symbol_new qrsymjs_symbol_info qrsymjs_encode qrsymjs_release qrsymjs_kanji_count qrsymjs_kanji_codes
           qrsym_logo_request_init qrsym_logo_largest qrsym_symbol_logo malloc free)
symbols=$(emnm "$build/lib/libqrsym.a" 2>/dev/null)
if grep -q ' T qrsym_draw_pixels$' <<<"$symbols"; then
  functions+=(qrsym_style_init qrsym_layout qrsym_draw qrsym_draw_pixels qrsym_symbol_rectangles
              qrsymjs_encode_draw)
else
  echo "build-js: this library has no drawing layer; the package will encode only" >&2
fi
exports=$(printf '_%s,' "${functions[@]}")
# 2 MB of memory at the start, growing on demand: the static tables made on
# first use (mask layouts, logo budget maps) are zero-filled storage that the
# module reserves but does not ship.
# -u memcmp: a link-time optimised -O3 build may call memcmp only after the
# C library's members were chosen.

mkdir -p "$dist"
# The module's own snprintf and vsnprintf (js/src/format.cpp), in place of the
# C library's formatted printing, which is sized for every conversion.
em++ $opt "${common[@]}" -std=c++17 -c js/src/format.cpp -o "$build/format.o"
em++ $link "${common[@]}" -std=c++17 -Iinclude -Isrc js/src/bridge.cpp "$build/format.o" "$build/lib/libqrsym.a" \
  -o "$dist/qrsym.wasm" --no-entry -sSTANDALONE_WASM -sEXPORTED_FUNCTIONS="${exports%,}" \
  -Wl,-u,memcmp -sALLOW_MEMORY_GROWTH=1 -sTOTAL_STACK=256KB -sINITIAL_MEMORY=2MB -sMALLOC=emmalloc -sFILESYSTEM=0 -sSUPPORT_LONGJMP=0 ${QRSYM_WASM_LINK_FLAGS:-}

# One body, two entries, minified by terser (js/tools, from its lock file;
# QRSYM_JS_MINIFY=0 ships them as written, for reading and debugging).
body=(js/src/core.js js/src/hosts.js)
cat "${body[@]}" js/src/entry.mjs >"$dist/qrsym.mjs"
cat "${body[@]}" js/src/entry.cjs >"$dist/qrsym.cjs"
if [[ ${QRSYM_JS_MINIFY:-1} != 0 ]]; then
  terser=js/tools/node_modules/.bin/terser
  if [[ ! -x $terser || js/tools/package-lock.json -nt js/tools/node_modules/.package-lock.json ]]; then
    (cd js/tools && npm ci --no-audit --no-fund --silent)
  fi
  for f in "$dist/qrsym.mjs" "$dist/qrsym.cjs"; do
    module=$([[ $f == *.mjs ]] && echo --module || true)
    "$terser" "$f" $module --ecma 2020 --compress passes=2 --mangle -o "$f.min"
    mv "$f.min" "$f"
  done
fi
cp js/src/qrsym.d.ts "$dist/qrsym.d.ts"
cp js/src/qrsym.d.ts "$dist/qrsym.d.cts"

wasm=$(stat -c %s "$dist/qrsym.wasm")
gz=$(cat "$dist/qrsym.wasm" "$dist/qrsym.mjs" | gzip -9 | wc -c)
echo "js/dist: qrsym.wasm $wasm bytes; wasm + ES module glue $gz bytes gzip"
