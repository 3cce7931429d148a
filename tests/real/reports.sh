#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# peltrax-check's report of every object in tests/real is the one committed beside it
# (NAME.report, made with --symbols in the object's folder), line by line; and its exit status is
# the one that report stands for: 2 for a refused object or one of LTO bytecode, 1 for the
# warning, a field a placer refuses or constructors that nothing runs, 0 otherwise. An object
# with NAME.args beside it is checked with the objects that file names after it, as a user names
# the objects of one blob together.
#   reports.sh FIXTURES COMMAND...   (COMMAND: peltrax-check, after its runner if any)
set -euo pipefail
fixtures=$1
shift
# The runner's and the program's paths, made absolute: they run in each object's folder.
program=()
for word in "$@"; do
    [ -e "$word" ] && word=$(cd "$(dirname "$word")" && pwd)/$(basename "$word")
    program+=("$word")
done
failed=0
count=0
for object in "$fixtures"/*/*.obj "$fixtures"/elf/*.o; do
    folder=$(dirname "$object") name=$(basename "$object") expected=${object%.*}.report
    if [ ! -f "$expected" ]; then
        echo "FAIL: $object has no committed report"
        failed=1
        continue
    fi
    siblings=()
    [ -f "${object%.obj}.args" ] && read -r -a siblings <"${object%.obj}.args"
    set +e
    got=$(cd "$folder" && "${program[@]}" --symbols "$name" "${siblings[@]}" 2>&1; echo "status $?")
    set -e
    status=${got##*status }
    got=${got%status *}
    # GCC's LTO bytecode is refused whatever the converter makes of .flat; constructors that
    # nothing runs are a notice.
    want=2
    if ! grep -q '(status 2)$' "$expected" &&
        ! grep -q "^$name: the object holds GCC's LTO bytecode" "$expected"; then
        if grep -q '(status 1)$' "$expected" || grep -q "^$name:(" "$expected" ||
            grep -q "^$name: the object has constructors" "$expected"; then
            want=1
        else
            want=0
        fi
    fi
    if ! diff -u "$expected" <(printf '%s' "$got") >/dev/null; then
        echo "FAIL: $object: the report differs from $(basename "$expected"):"
        diff -u "$expected" <(printf '%s' "$got") | head -40
        failed=1
    elif [ "$status" != "$want" ]; then
        echo "FAIL: $object: status $status, the report stands for $want"
        failed=1
    fi
    count=$((count + 1))
done
[ "$failed" -eq 0 ] || exit 1
echo "$count reports equal the committed ones, line by line"
