#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A Windows program imports kernel32.dll and nothing else, and of it only the functions that
# platform/kernel.h declares, the one list of them. Usage: imports.sh kernel.h program.exe
set -eu
allowed=$(sed -n 's/.*PLATFORM_CALL \([A-Za-z0-9_]*\)(.*/\1/p' "$1")
[ -n "$allowed" ] || { echo "no function found in $1"; exit 1; }
shift
dump=$(i686-w64-mingw32-objdump -p "$1")
dlls=$(printf '%s\n' "$dump" | awk '/DLL Name:/ { print $3 }' | sort -u)
functions=$(printf '%s\n' "$dump" | awk '/DLL Name:/ { on = 1; next } on && /Member-Name/ { next }
    on && NF == 0 { on = 0 } on && NF >= 3 { print $3 }' | sort -u)
echo "imports: $dlls: $(echo $functions) ($(wc -c <"$1") bytes)"
[ "$dlls" = "KERNEL32.dll" ]
outside=$(comm -23 <(printf '%s\n' "$functions") <(printf '%s\n' $allowed | sort))
[ -z "$outside" ] || { echo "imports what kernel.h does not name: $outside"; exit 1; }
