#!/usr/bin/env bash
# The manual page renders without a warning, and names every message the tool prints.
#   manual.sh REPO
set -euo pipefail
repo=$1
page=$repo/doc/peltrax.1
warnings=$(groff -man -ww -z "$page" 2>&1)
[ -z "$warnings" ] || { echo "groff warns:"; echo "$warnings"; exit 1; }
rendered=$(MANWIDTH=200 man -l "$page" 2>/dev/null | col -b | tr -s ' \n' ' ')
# Every quoted text of the one header that holds every message, one line a line of it (the usage
# text has two).
messages() {
    grep -v '#include' "$repo/src/run/messages.h" |
        grep -o '"[^"]*"' | sed 's/^"//; s/"$//; s/\\r\\n$//; s/\\r\\n/\n/g'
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
