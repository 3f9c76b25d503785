#!/usr/bin/env bash
# Builds the library and the qrsym program, then writes a QR Code symbol.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)"
build/bin/qrsym -o hello.bmp "Hello from qrsym"
echo "wrote hello.bmp"
