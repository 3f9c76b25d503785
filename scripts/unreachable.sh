#!/usr/bin/env bash
# Lists the library functions that no export reaches: builds the shared
# library with one section per function and per object, links it with
# section garbage collection, and prints (demangled, sorted) every function
# whose section the linker dropped. The build does not optimise, so that a
# function inlined into its callers still has its own section and is listed
# only when nothing calls it. The exports (the fixed interface, the
# qrsym API and the GDI layer) are the roots; an empty list means every
# function of the library is on some export's path.
#   scripts/unreachable.sh [SOURCE-TREE] [BUILD-DIR]
# Exits 1 when the list is not empty. JOBS limits the parallel build
# (default 8).
set -euo pipefail
cd "$(dirname "$0")/.."
src=${1:-$PWD}
build=${2:-build-unreachable}
jobs=${JOBS:-8}

sections="-ffunction-sections -fdata-sections"
cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DQRSYM_BUILD_TESTS=OFF \
  -DQRSYM_BUILD_TOOLS=OFF -DCMAKE_CXX_FLAGS_DEBUG="-O0 -DNDEBUG" -DCMAKE_C_FLAGS_DEBUG="-O0 -DNDEBUG" \
  -DCMAKE_CXX_FLAGS="$sections" -DCMAKE_C_FLAGS="$sections" \
  -DCMAKE_SHARED_LINKER_FLAGS="-Wl,--gc-sections -Wl,--print-gc-sections" >/dev/null
# The link's report goes to its standard error: relink to see it.
rm -f "$build"/lib/libqrsym.so*
log=$(cmake --build "$build" -j "$jobs" --target qrsym 2>&1)

# "removing unused section '.text.NAME' in file 'OBJECT'" for the library's
# own objects (not the C run-time start-up files). An inline function is
# compiled into every object that calls it and kept once: only a name that
# is nowhere in the linked library is unreachable. What the standard library
# instantiates for a function is listed with that function, not by itself.
removed=$(printf '%s\n' "$log" |
  sed -n "s/.*removing unused section '\.text\.\([^'[]*\)[^']*' in file '[^']*qrsym_objects[^']*'.*/\1/p" |
  sed 's/^\(unlikely\|hot\|startup\|exit\)\.//' | sort -u)
kept=$(nm --defined-only "$build"/lib/libqrsym.so | awk '{print $3}' | sort -u)
list=$(comm -23 <(printf '%s\n' "$removed") <(printf '%s\n' "$kept") | c++filt |
  grep -E '^([A-Za-z_ ]+[*&]* )?qrsym::' | grep -v ' std::' | sort || true)
if [ -z "$list" ]; then
  echo "unreachable: every library function is reached from an export"
  exit 0
fi
printf '%s\n' "$list"
echo "unreachable: $(printf '%s\n' "$list" | wc -l) functions no export reaches" >&2
exit 1
