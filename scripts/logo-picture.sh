#!/bin/sh
# Draws docs/logo.png: a symbol with a logo area reserved by qrsym and a
# vector logo drawn into it by qrsym, the alignment pattern showing through.
# Usage: scripts/logo-picture.sh [path/to/qrsym]
set -eu
qrsym=${1:-build/bin/qrsym}
out=docs/logo.png
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cat >"$tmp/logo.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="400" height="400" viewBox="0 0 10 10">
<rect width="10" height="10" rx="2" fill="#1a5fb4"/>
<circle cx="5" cy="5" r="3.6" fill="#f6d32d"/>
</svg>
SVG
"$qrsym" --logo "$tmp/logo.svg" --logo-size 28% -s 6 -o "$tmp/symbol.svg" \
    "https://example.com/qrsym"
rsvg-convert -o "$out" "$tmp/symbol.svg"
zbarimg -q "$out"
