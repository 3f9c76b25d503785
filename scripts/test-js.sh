#!/usr/bin/env bash
# Builds the JavaScript package (scripts/build-js.sh) and runs its tests and
# the web page's test in headless Chromium. Needs the native program in
# build/bin (scripts/test.sh builds it first): the package's symbols are
# compared with it. The tests' own npm packages (TypeScript, playwright-core)
# are installed from their lock files into js/test and web/test.
set -euo pipefail
cd "$(dirname "$0")/.."

for tool in node npm emcc chromium zbarimg; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool not found: run scripts/install-deps.sh --tests as root" >&2
    exit 1
  fi
done
program=${QRSYM_PROGRAM:-build/bin/qrsym}
if [[ ! -x $program ]]; then
  echo "$program not found: build the library and program first (scripts/test.sh does)" >&2
  exit 1
fi

start=$(date +%s)
scripts/build-js.sh
for dir in js/test web/test; do
  (cd "$dir" && npm ci --no-audit --no-fund --silent)
done
export QRSYM_PROGRAM=$PWD/$program
(cd js && node --test test/)
(cd web && node --test test/)
echo "JavaScript stage: $(($(date +%s) - start)) s"
