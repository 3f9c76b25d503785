#!/usr/bin/env bash
# Installs the Debian packages qrsym needs when they are missing.
#   scripts/install-deps.sh          what building the library and program needs
#   scripts/install-deps.sh --tests  that, plus what the test suite needs
#   scripts/install-deps.sh --bench  that, plus what scripts/bench.sh needs
set -euo pipefail

packages=(g++ cmake make pkg-config libpng-dev)
if [[ "${1:-}" == "--tests" ]]; then
  packages+=(libgtest-dev libgmock-dev libzxing-dev libzbar-dev librsvg2-bin ghostscript clang libclang-rt-14-dev
            zint qrencode nodejs
            # netpbm's xpmtoppm reads the XPM pictures back.
            netpbm
            # The JavaScript package: WebAssembly build, page test in Chromium read back by zbar.
            emscripten chromium zbar-tools)
  # Debian's nodejs comes without npm; builds of node that carry their own
  # npm need no package for it.
  command -v npm >/dev/null 2>&1 || packages+=(npm)
fi
if [[ "${1:-}" == "--bench" ]]; then
  # hyperfine times the whole programs: qrsym, qrencode and zint.
  packages+=(libbenchmark-dev libqrencode-dev libzxing-dev libzint-dev hyperfine qrencode zint bc)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Missing packages: ${missing[*]}" >&2
  echo "Install them with:  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
