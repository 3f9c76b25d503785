#!/usr/bin/env bash
# The identity run: builds the library of a base commit and of the working
# tree, sends the same large mixed table of requests (tests/identity) through
# both, and compares what they wrote: the digest of every file, bitmap and
# symbol, and the lines printed on standard output. For changes of internals
# that must change no behaviour.
#   scripts/identity-run.sh BASE-COMMIT [REQUESTS]
# JOBS limits the parallel build (default: all processors).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ]; then
  echo "usage: scripts/identity-run.sh BASE-COMMIT [REQUESTS]" >&2
  exit 2
fi
base=$(git rev-parse --verify "$1^{commit}")
requests=${2:-20000}
work=$(mktemp -d "${TMPDIR:-/tmp}/qrsym-identity.XXXXXX")
trap 'rm -rf "$work"' EXIT
jobs=${JOBS:-$(nproc)}
mkdir -p "$work/base-src"
git archive "$base" | tar -x -C "$work/base-src"

# Builds the static library of source tree $1 in $2 and the identity program
# (always the working tree's) against it as $2/identity_run.
build() {
  cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release -DQRSYM_BUILD_TESTS=OFF \
    -DQRSYM_BUILD_TOOLS=OFF >/dev/null
  cmake --build "$2" -j "$jobs" --target qrsym_static >/dev/null
  "${CXX:-c++}" -O2 -std=c++17 -DQRSYM_STATIC -I"$1/include" tests/identity/identity_run.cpp \
    "$2/lib/libqrsym.a" -lpthread -o "$2/identity_run"
}
build "$work/base-src" "$work/base"
build "$PWD" build-identity

for side in base head; do
  bin=$work/base/identity_run
  [ "$side" = head ] && bin=build-identity/identity_run
  mkdir -p "$work/$side-scratch"
  "$bin" "$work/$side.digest" "$requests" "$work/$side-scratch" >"$work/$side.stdout"
done

status=0
for what in digest stdout; do
  if ! cmp -s "$work/base.$what" "$work/head.$what"; then
    status=1
    echo "identity run: the $what differs from ${base:0:12}; first difference:"
    diff "$work/base.$what" "$work/head.$what" | head -n 6
  fi
done
if [ $status -eq 0 ]; then
  echo "identity run: identical to ${base:0:12} over $requests requests" \
    "($(wc -l <"$work/head.stdout") printed lines)"
fi
exit $status
