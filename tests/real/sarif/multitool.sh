#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# peltrax-check's SARIF log of every object given, checked by Microsoft's SARIF multitool (its
# validate command: the SARIF 2.1.0 schema and its rules for logs), which npm installs into TOOLS
# on the first run. Without npm or the network the test is skipped, and under CI it fails.
#   multitool.sh TOOLS CHECK INPUT...
set -euo pipefail
tools=$1 check=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
shift 2
version=5.7.0
multitool=$tools/node_modules/.bin/sarif-multitool
if [ ! -x "$multitool" ]; then
    if ! command -v npm >/dev/null ||
        ! npm install --no-audit --no-fund --prefix "$tools" \
            "@microsoft/sarif-multitool@$version" >"$tools.log" 2>&1; then
        if [ "${CI:-}" = true ]; then
            echo "FAIL: the SARIF multitool could not be installed from npm"
            cat "$tools.log" 2>/dev/null || true
            exit 1
        fi
        echo "SKIP: the SARIF multitool could not be installed from npm (npm install" \
            "@microsoft/sarif-multitool@$version)"
        exit 77
    fi
    # npm leaves install scripts unrun: the program's mode is the one they would set.
    chmod u+x "$tools"/node_modules/@microsoft/sarif-multitool-*/Sarif.Multitool
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# One log for each folder, its objects named as they stand in it.
logs=()
objects=0
while IFS= read -r folder; do
    names=()
    while IFS= read -r file; do names+=("$(basename "$file")"); done < <(find "$folder" \
        -maxdepth 1 -type f \( -name '*.obj' -o -name '*.o' -o -path '*/corpus/*' \) | sort)
    [ "${#names[@]}" -ne 0 ] || continue
    log=$work/${#logs[@]}.sarif
    (cd "$folder" && "$check" --format=sarif "${names[@]}" >"$log") || true
    logs+=("$log")
    objects=$((objects + ${#names[@]}))
done < <(for given in "$@"; do
    if [ -d "$given" ]; then find "$given" -type d; else dirname "$given"; fi
done | sort -u)
"$multitool" validate "${logs[@]}" -o "$work/validation.sarif" >"$work/validate.txt" 2>&1 ||
    { echo "FAIL: the multitool ends with status $?"; cat "$work/validate.txt"; exit 1; }
grep -q "Done. ${#logs[@]} files\? scanned" "$work/validate.txt" ||
    { echo "FAIL: the multitool did not scan the ${#logs[@]} logs"; cat "$work/validate.txt"; exit 1; }
[ -s "$work/validation.sarif" ] || { echo "FAIL: the multitool wrote no log"; exit 1; }
if grep -E ': error [A-Z]+[0-9]+' "$work/validate.txt"; then
    echo "FAIL: the multitool finds errors in the logs of $objects objects"
    exit 1
fi
echo "the SARIF logs of $objects objects: no error by the SARIF multitool $version"
