#!/usr/bin/env bash
# Makes a Wine prefix of the tests' own, so that no user's prefix is used or changed.
# Usage: wine_prefix.sh folder
set -eu
export WINEPREFIX=$1 WINEDEBUG=-all
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot --init >/dev/null 2>&1
fi
wineserver --wait 2>/dev/null || true
test -f "$WINEPREFIX/system.reg"
