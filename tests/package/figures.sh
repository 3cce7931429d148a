#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README and the pages of doc/ state no figure that every build changes: a program's size in
# bytes or KiB, or how many functions it imports. Such figures went stale as the code grew; the
# pages say how to see them (ls -l, objdump -p) instead.
#   figures.sh REPO
set -euo pipefail
repo=$1
failed=0
for page in "$repo"/README.md "$repo"/doc/*.md; do
    # Sentences run across lines: each page is read as one line, and cut at full stops.
    found=$(tr '\n' ' ' <"$page" | tr -s ' ' | sed 's/\. /.\n/g' | grep -E -i \
        -e '(\.exe`?|program) of [0-9][0-9.,]* ?(KiB|bytes)' \
        -e '\([0-9][0-9.,]*( and [0-9][0-9.,]*)? ?KiB' \
        -e 'imports? [^.]*\b(one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve)\b' || true)
    [ -z "$found" ] || { echo "${page#"$repo"/}: a figure that the build changes: $found"; failed=1; }
done
[ "$failed" -eq 0 ]
echo "the README and doc/ state no program's size or import count"
