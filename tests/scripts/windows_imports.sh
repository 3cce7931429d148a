#!/usr/bin/env bash
# The Windows program imports kernel32.dll and nothing else.
# Usage: windows_imports.sh peltrax.exe
set -eu
dlls=$(i686-w64-mingw32-objdump -p "$1" | awk '/DLL Name:/ { print $3 }' | sort -u)
echo "imports: $dlls ($(wc -c <"$1") bytes)"
[ "$dlls" = "KERNEL32.dll" ]
