#!/usr/bin/env bash
# Builds qrsym.dll for Windows (x86_64 and i686) with mingw-w64, runs the test
# suite of each build under wine, and checks that the Windows builds write the
# same symbol files as the Linux build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests

# lld (lld-link) and llvm (llvm-dlltool): qrsym.lib as MSVC-style linkers take it.
packages=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest wine wine64 wine32:i386 lld llvm)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  if [[ $(id -u) -eq 0 ]]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    dpkg --add-architecture i386
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "Missing packages: ${missing[*]}" >&2
    echo "Install them with:  sudo dpkg --add-architecture i386 && sudo apt-get update &&" \
      "sudo apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
fi

jobs=$(nproc)
arches=(x86_64 i686)

remove_prefixes() {
  for arch in "${arches[@]}"; do
    local prefix=build-windows-$arch/wineprefix
    if [[ -d $prefix ]]; then
      WINEPREFIX=$PWD/$prefix wineserver -w || true
      rm -rf "$prefix" "$prefix.lock"
    fi
  done
}
trap remove_prefixes EXIT

symbol_dirs=()
for arch in "${arches[@]}"; do
  dir=build-windows-$arch
  echo "== Windows $arch build (mingw-w64), tests under wine"
  rm -rf "$dir/symbols"
  if ! configured=$(cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-$arch.cmake \
    -DCMAKE_BUILD_TYPE=Release -DQRSYM_BUILD_TESTS=ON -DQRSYM_BUILD_TOOLS=OFF -DQRSYM_WERROR=ON 2>&1); then
    echo "$configured"
    exit 1
  fi
  # What cannot run on Windows (own GDI layer, decoders, POSIX interfaces).
  grep -E '^-- Windows: ' <<<"$configured" || true
  cmake --build "$dir" -j "$jobs"
  status=0
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" || status=$?
  # Runs that wine itself spoiled and windows-run.sh ran again (the log of a
  # passing test is not printed otherwise).
  grep -h '^windows-run.sh: wine itself' "$dir"/Testing/Temporary/LastTest*.log || true
  [[ $status -eq 0 ]] || exit "$status"
  symbol_dirs+=("$PWD/$dir/symbols")
done

echo "== Same symbol files on Windows and Linux"
dirs=$(IFS=';'; echo "${symbol_dirs[*]}")
cmake -S . -B build-windows-check -DCMAKE_BUILD_TYPE=Release -DQRSYM_BUILD_TESTS=ON \
  -DQRSYM_WERROR=ON "-DQRSYM_WINDOWS_SYMBOL_DIRS=$dirs" >/dev/null
cmake --build build-windows-check -j "$jobs" --target test_windows_symbols
ctest --test-dir build-windows-check --output-on-failure -R '^SameSymbols\.'
