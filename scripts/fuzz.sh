#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets with clang and runs each for a bounded time (60 seconds unless a
# number is given), from the seed corpus and the committed objects. Any finding fails the run;
# its input is kept in build/fuzz/findings. Prints each target's executions.
#   bash scripts/fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
require_packages clang libclang-rt-14-dev cmake make libgtest-dev

seconds=${1:-60}
cmake --workflow --preset fuzz >/dev/null
findings=$PWD/build/fuzz/findings
mkdir -p "$findings"
status=0
# fuzz_check (peltrax-check's report against the converter) starts from the same objects as
# fuzz_extract; fuzz_elf (the ELF reader) from its ELF seeds and the real ELF objects; fuzz_lines
# (the DWARF line table reader) from its own seeds; every target that reads objects has the
# objects' dictionary.
for target in extract split check fold elf lines; do
    seeds=$target
    [ "$target" = check ] && seeds=extract
    dictionary=extract
    [ "$target" = split ] && dictionary=split
    corpus=build/fuzz/corpus/$target
    mkdir -p "$corpus"
    cp tests/fuzz/corpus/$seeds/* "$corpus/"
    # The line table reader's inputs are a layout of its own, not objects.
    if [ "$target" != split ] && [ "$target" != lines ]; then
        for object in examples/*.obj tests/real/*/*.obj tests/real/elf/*.o tests/real/amd64/*.o; do
            cp "$object" "$corpus/$(echo "$object" | tr / -)"
        done
    fi
    log=build/fuzz/$target.log
    if ! build/fuzz/tests/fuzz/fuzz_$target -max_total_time="$seconds" -max_len=65536 \
        -dict=tests/fuzz/$dictionary.dict -artifact_prefix="$findings/$target-" \
        -print_final_stats=1 "$corpus" >"$log" 2>&1; then
        echo "fuzz_$target: FINDING (see $log and $findings)"
        grep -E "ERROR|finding|SUMMARY" "$log" | head -5
        status=1
    fi
    runs=$(awk '/stat::number_of_executed_units/ { print $2 }' "$log")
    echo "fuzz_$target: $runs executions in $seconds s ($(( ${runs:-0} / seconds )) per second), $(ls "$corpus" | wc -l) inputs in the corpus"
done
exit $status
