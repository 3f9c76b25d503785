#!/bin/sh
# Draws docs/logo.png: a symbol with a logo area reserved by qrsym and a
# logo drawn into it, the centre alignment pattern showing through.
# Usage: scripts/logo-picture.sh path/to/qrsym
set -eu
qrsym=${1:-build/bin/qrsym}
out=docs/logo.png
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Version 7 at level H: a 13-module logo box at module (16, 16); modules
# are 3 units with a 4-module quiet zone, so the box spans 60..99 and the
# centre alignment pattern (modules 20..24) 72..87.
"$qrsym" --logo-size 28% -s 3 -o "$tmp/symbol.svg" "https://example.com/qrsym"
logo='<rect x="60" y="60" width="39" height="39" rx="8" fill="#1a5fb4"/>'
logo="$logo"'<circle cx="79.5" cy="79.5" r="15" fill="#f6d32d"/>'
logo="$logo"'<path fill="#000000" d="M72 72h15v15h-15zM75 75v9h9v-9z"/>'
logo="$logo"'<rect x="78" y="78" width="3" height="3" fill="#000000"/>'
logo="$logo"'<path fill="#ffffff" d="M75 75h9v9h-9zM78 78v3h3v-3z"/>'
sed "s|</svg>|$logo</svg>|" "$tmp/symbol.svg" >"$tmp/logo.svg"
rsvg-convert -z 2 -o "$out" "$tmp/logo.svg"
zbarimg -q "$out"
