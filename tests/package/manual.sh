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
    grep -v '#include' "$repo/src/common/messages.h" |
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

# peltrax-fold(1) names every text of the fold's messages (the fold's texts are
# pieces of lines: each piece must stand in the page).
page=$pages/peltrax-fold.1
# col -x turns the tabs groff puts in a long tag line into spaces.
rendered=$(MANWIDTH=200 man -l "$page" 2>/dev/null | col -bx | tr -s ' \n' ' ')
fold_texts() {
    grep -h -E '^inline constexpr char Fold[A-Za-z]+\[\] = "|^        return "' "$repo/src/fold/messages.h" |
        grep -v -E 'Fold(Help|Usage|TryHelp|ProgramName|TemporarySuffix|MoreLines|MoreLinesEnd|Folded|Nothing|AlreadyInForm|NoOperands|NoOutput|ExtraOperand|UnknownOption|Report[A-Za-z]*)\[' |
        sed -E 's/^[^"]*"//; s/";?$//; s/\\"/"/g; s/^[ :]+//; s/[ ;"]+$//' | grep -v '^$'
}
while IFS= read -r text; do
    case $rendered in
        *"$text"*) ;;
        *) echo "peltrax-fold.1 does not name: $text"; missing=1 ;;
    esac
done < <(fold_texts)
[ "$missing" -eq 0 ]
# And every text of the companions' diagnostics (diagnose/messages.h: the reasons and hints of
# refused relocations of COFF and ELF objects, the damage found, what other files are): each
# constant, its pieces joined, stands in peltrax-check(1) or peltrax-fold(1), both of which
# print them; and every text of the checker's report (check/messages.h) stands in
# peltrax-check(1).
header_texts() {
    awk '/^inline constexpr char [A-Za-z0-9]+\[\] =/ { on = 1; text = ""; name = $4 }
        on { line = $0
             while (match(line, /"([^"\\]|\\.)*"/)) {
                 text = text substr(line, RSTART + 1, RLENGTH - 2); line = substr(line, RSTART + RLENGTH)
             }
             if ($0 ~ /;[[:space:]]*$/) { print text; on = 0 } }' "$1" |
        sed -E 's/\\"/"/g; s/^[ :,(";]+//; s/[ ;:,("]+$//' | grep -v '^$'
}
check_page=$pages/peltrax-check.1
check_rendered=$(MANWIDTH=200 man -l "$check_page" 2>/dev/null | col -bx | tr -s ' \n' ' ')
count=0
while IFS= read -r text; do
    count=$((count + 1))
    case "$rendered $check_rendered" in
        *"$text"*) ;;
        *) echo "neither peltrax-check.1 nor peltrax-fold.1 names: $text"; missing=1 ;;
    esac
done < <(header_texts "$repo/src/diagnose/messages.h")
[ "$count" -ge 100 ] || { echo "only $count diagnostic texts found"; missing=1; }
while IFS= read -r text; do
    case $check_rendered in
        *"$text"*) ;;
        *) echo "peltrax-check.1 does not name: $text"; missing=1 ;;
    esac
done < <(grep -v -E '^inline constexpr char Check(Usage|Help|ProgramName|UnknownOption|NoObject|CommandLineTooLong|Unquotable)\[' "$repo/src/check/messages.h" |
    header_texts /dev/stdin)
[ "$missing" -eq 0 ]
# peltrax-place(1) names every text of the placing program's messages (place/messages.h), each
# constant with its pieces joined, but the help and usage texts, which the page gives otherwise,
# and the name and affixes of the files written aside, which it names whole.
place_rendered=$(MANWIDTH=200 man -l "$pages/peltrax-place.1" 2>/dev/null | col -bx | tr -s ' \n' ' ')
count=0
while IFS= read -r text; do
    count=$((count + 1))
    case $place_rendered in
        *"$text"*) ;;
        *) echo "peltrax-place.1 does not name: $text"; missing=1 ;;
    esac
done < <(grep -v -E '^inline constexpr char Place(Usage|Help|ProgramName|TemporaryName|TemporarySuffix)\[' "$repo/src/place/messages.h" |
    header_texts /dev/stdin | sed 's/\\n$//')
[ "$count" -ge 30 ] || { echo "only $count texts of peltrax-place found"; missing=1; }
[ "$missing" -eq 0 ]
echo "peltrax-fold.1, peltrax-check.1 and peltrax-place.1: no warnings; every message named"
echo "groff -man -ww: no warnings in $*; each shows peltrax $version; every message named"
