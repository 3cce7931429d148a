#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The manual pages, as configured for installing: each renders without a warning and shows the
# package's version; peltrax(1) names every message the tool prints.
#   manual.sh REPO CONFIGURED_PAGES_DIR VERSION PAGE...
set -euo pipefail
repo=$1 pages=$2 version=$3
shift 3
for name in "$@"; do
    warnings=$(groff -man -ww -z "$pages/$name" 2>&1)
    [ -z "$warnings" ] || { echo "groff warns on $name:"; echo "$warnings"; exit 1; }
    MANWIDTH=200 man -l "$pages/$name" 2>/dev/null | col -b | grep -q "peltrax $version" ||
        { echo "$name does not show the version $version"; exit 1; }
done
# col -x keeps the widened gaps of a justified line as spaces, never tabs.
rendered=$(MANWIDTH=200 man -l "$pages/peltrax.1" 2>/dev/null | col -bx | tr -s ' \n' ' ')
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
echo "groff -man -ww: no warnings in $*; each shows peltrax $version; every message named"
