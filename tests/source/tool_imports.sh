#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The tools' own objects may refer to nothing outside themselves but the platform functions of
# kernel.h, the one list of them: no C or C++ library, no runtime support.
# Usage: tool_imports.sh kernel.h object...
set -eu
allowed=$(sed -n 's/.*PLATFORM_CALL \([A-Za-z0-9_]*\)(.*/\1/p' "$1")
[ -n "$allowed" ] || { echo "no function found in $1"; exit 1; }
shift
# And the program's own version stamp, which peltrax_program() links into every program.
allowed="$allowed PeltraxVersionStamp"
# And the linker's own table base, from which position-independent code of x86-64's medium model
# (cmake/native.cmake) addresses the large areas: no library provides it.
allowed="$allowed _GLOBAL_OFFSET_TABLE_"
defined=$(nm --defined-only "$@" | awk 'NF == 3 { print $3 }' | sort -u)
undefined=$(nm --undefined-only "$@" | awk '$1 == "U" { print $2 }' | sort -u)
outside=$(comm -23 <(printf '%s\n' "$undefined") <(printf '%s\n' "$defined" $allowed | sort -u))
if [ -n "$outside" ]; then
    echo "the tool's code refers to what it must not:"
    printf '  %s\n' $outside
    exit 1
fi
echo "outside references: $(printf '%s\n' "$undefined" | comm -12 - <(printf '%s\n' $allowed | sort) | tr '\n' ' ')"
