#!/usr/bin/env bash
# The manual page renders without a warning, and names every message the tool prints.
#   manual.sh REPO
set -euo pipefail
repo=$1
page=$repo/doc/peltrax.1
warnings=$(groff -man -ww -z "$page" 2>&1)
[ -z "$warnings" ] || { echo "groff warns:"; echo "$warnings"; exit 1; }
# col -x keeps the widened gaps of a justified line as spaces, never tabs.
rendered=$(MANWIDTH=200 man -l "$page" 2>/dev/null | col -bx | tr -s ' \n' ' ')
# Every quoted text of the message table and of the POSIX layer's own message, one line a line
# of it (the usage text has two).
messages() {
    grep -h -v '#include' "$repo/src/run/messages.h" "$repo/platform/posix/command_line.cpp" |
        grep -o '"[^"]*"' | sed 's/^"//; s/"$//; s/\\r\\n$//; s/\\r\\n/\n/g' |
        grep -E '^[A-Za-z]' | grep -v -E '^(peltrax|/dev/null)$'
}
missing=0
while IFS= read -r message; do
    case $rendered in
        *"$message"*) ;;
        *) echo "the manual page does not name: $message"; missing=1 ;;
    esac
done < <(messages)
[ "$missing" -eq 0 ]
echo "groff -man -ww: no warnings; every message named"
