#!/usr/bin/env bash
# Lists the library functions that no export reaches: builds the shared
# library with one section per function and per object, links it with
# section garbage collection, and prints (demangled, sorted) every function
# whose section the linker dropped. The build does not optimise, so that a
# function inlined into its callers still has its own section and is listed
# only when nothing calls it.
#
# Two lists: what the exports (the fixed interface, the qrsym API, the GDI
# layer) do not reach, and what is left of it when the library's named
# internal operations and the test hooks count as roots too. Those operations
# stay in the library for the hosts of the internal interface and the tests,
# served by the encoders' own paths; anything in the second list is dead
# code, or test code that belongs under tests/.
#   scripts/unreachable.sh [SOURCE-TREE] [BUILD-DIR]
# Exits 1 when the second list is not empty. JOBS limits the parallel build
# (default 8).
set -euo pipefail
cd "$(dirname "$0")/.."
src=${1:-$PWD}
build=${2:-build-unreachable}
jobs=${JOBS:-8}

# The library's named internal operations (where the library has them),
# and the switches and counters the tests read the library's state through.
named=(
  BitStringTakeBack BitStringTakeFront BitsToByte BitsToNumber DigitsToNumber
  GfMultiply RsInit RsSelectGenerator RsComputeRemainder
  QRCodeRunLength QRCodeCreateCodewords QRCodeEncodeSymbol QRCodeInitMatrix
  QRCodePlaceCodewords QRCodeMaskSymbol QRCodeSelectMask QRCodeApplyMask CopyMaskedGrid
  QRCodeWriteFormatInfo QRCodeWriteVersionInfo RenderQRCodeBitmap
  MicroQREncodeSymbol MicroQRBuildSymbol RenderMicroQRBitmap
  MicroQRCreateCodewordsM1 MicroQRCreateCodewordsM2 MicroQRCreateCodewordsM3
  MicroQRCreateCodewordsM4
)
hooks=(
  SetAllocationFailureCountdown AllocationCount LiveBlockCount GdiLiveObjectCount
  SetSoftwareBitCount SetVectorScoring
)

sections="-ffunction-sections -fdata-sections"
gc="-Wl,--gc-sections -Wl,--print-gc-sections"
configure() {
  cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DQRSYM_BUILD_TESTS=OFF \
    -DQRSYM_BUILD_TOOLS=OFF -DCMAKE_CXX_FLAGS_DEBUG="-O0 -DNDEBUG" \
    -DCMAKE_C_FLAGS_DEBUG="-O0 -DNDEBUG" -DCMAKE_CXX_FLAGS="$sections" \
    -DCMAKE_C_FLAGS="$sections" -DCMAKE_SHARED_LINKER_FLAGS="$1" >/dev/null
}

# Links the library with linker flags $1 and prints the functions dropped.
# "removing unused section '.text.NAME' in file 'OBJECT'" for the library's
# own objects (not the C run-time start-up files). An inline function is
# compiled into every object that calls it and kept once: only a name that
# is nowhere in the linked library is unreachable. What the standard library
# instantiates for a function is listed with that function, not by itself.
unreachable() {
  configure "$1"
  # The link's report goes to its standard error: relink to see it.
  rm -f "$build"/lib/libqrsym.so*
  local log removed kept
  log=$(cmake --build "$build" -j "$jobs" --target qrsym 2>&1)
  removed=$(printf '%s\n' "$log" |
    sed -n "s/.*removing unused section '\.text\.\([^'[]*\)[^']*' in file '[^']*qrsym_objects[^']*'.*/\1/p" |
    sed 's/^\(unlikely\|hot\|startup\|exit\)\.//' | sort -u)
  kept=$(nm --defined-only "$build"/lib/libqrsym.so | awk '{print $3}' | sort -u)
  comm -23 <(printf '%s\n' "$removed") <(printf '%s\n' "$kept") | c++filt |
    grep -E '^([A-Za-z_ ]+[*&]* )?qrsym::' | grep -v ' std::' | sort || true
}

from_exports=$(unreachable "$gc")
echo "Not reached from an export:"
printf '%s\n' "${from_exports:-(none)}" | sed 's/^/  /'

# Every overload of the named functions, as the linker names them.
pattern=$(printf '%s\\|' "${named[@]}" "${hooks[@]}")
roots=$(find "$build" -name '*.o' -path '*qrsym_objects*' -exec nm --defined-only {} + |
  awk '$2 == "T" {print $3}' | sort -u |
  while read -r symbol; do
    case $(printf '%s\n' "$symbol" | c++filt) in
      qrsym::*\(*) ;;
      *) continue ;;
    esac
    if printf '%s\n' "$symbol" | c++filt | grep -q "^qrsym::\(${pattern%\\|}\)("; then
      printf ' -Wl,-u,%s' "$symbol"
    fi
  done)
dead=$(unreachable "$gc$roots")
echo "Not reached from an export, a named operation or a test hook:"
printf '%s\n' "${dead:-(none)}" | sed 's/^/  /'
[ -z "$dead" ]
