#!/usr/bin/env bash
# The Windows zip holds the programs, the README and peltrax-check's manual page, and nothing else.
#   zip.sh WINDOWS_BUILD_DIR
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack -G ZIP --config "$1/CPackConfig.cmake" -B "$work" >/dev/null
zip=$(ls "$work"/peltrax-*.zip)
listing=$(cd "$work" && cmake -E tar tf "$zip" | sort)
expected="peltrax-1.0.0-windows-i686/README.md
peltrax-1.0.0-windows-i686/peltrax-check.1
peltrax-1.0.0-windows-i686/peltrax-check.exe
peltrax-1.0.0-windows-i686/peltrax.exe"
[ "$listing" = "$expected" ] || { echo "the zip holds:"; echo "$listing"; exit 1; }
echo "$(basename "$zip"), $(stat -c %s "$zip") bytes: the programs, README.md and peltrax-check.1"
