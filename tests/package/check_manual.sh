#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# peltrax-check's manual page renders without a warning, gives the program's own usage line,
# documents every option its help text lists, and carries the version the program prints.
#   check_manual.sh CONFIGURED_PAGES_DIR PELTRAX_CHECK
set -euo pipefail
pages=$1 program=$2
page=$pages/peltrax-check.1
warnings=$(groff -man -ww -z "$page" 2>&1)
[ -z "$warnings" ] || { echo "groff warns:"; echo "$warnings"; exit 1; }
rendered=$(MANWIDTH=200 man -l "$page" 2>/dev/null | col -b | tr -s ' \n' ' ')
help=$("$program" --help)
failed=0
usage=$(head -n 1 <<<"$help")
case $rendered in
    *"SYNOPSIS ${usage#usage: } "*) ;;
    *) echo "the synopsis is not the program's usage: $usage"; failed=1 ;;
esac
while read -r option; do
    case $rendered in
        *" $option "*) ;;
        *) echo "the manual page does not document $option"; failed=1 ;;
    esac
done < <(grep -o '^  --[a-z]*' <<<"$help" | tr -d ' ')
version=$("$program" --version)
grep -q "^\.TH PELTRAX-CHECK 1 [0-9-]* \"peltrax ${version#peltrax-check }\"" "$page" ||
    { echo "the page's version is not the program's: $version"; failed=1; }
[ "$failed" -eq 0 ]
options=$(grep -c '^  --' <<<"$help")
echo "groff -man -ww: no warnings; the usage, $options options and $version in the page"
