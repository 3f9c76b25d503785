#!/usr/bin/env bash
# The JavaScript benchmark: qrsym's package against the npm encoders qrcode,
# qr, qrcode-generator, lean-qr, uqr and fast_qr, in Node and in headless
# Chromium, side by side in one run (µs a symbol; modules into JavaScript,
# then SVG strings). The peers are installed from bench/js's lock file into
# bench/js/node_modules, never into the package.
#   scripts/bench-js.sh [ms per timed run, default 150]
set -euo pipefail
cd "$(dirname "$0")/.."
ms=${1:-150}
scripts/build-js.sh
(cd bench/js && npm ci --no-audit --no-fund --silent)
node bench/js/node.mjs "$ms"
node bench/js/chromium.mjs "$ms"
# Size and start-up of the package.
wasm=$(stat -c %s js/dist/qrsym.wasm)
echo "## Size: qrsym.wasm $wasm bytes; gzip -9: wasm $(gzip -9c js/dist/qrsym.wasm | wc -c)," \
  "ES module $(gzip -9c js/dist/qrsym.mjs | wc -c), CommonJS $(gzip -9c js/dist/qrsym.cjs | wc -c) bytes"
node bench/js/startup.mjs
