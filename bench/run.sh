#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The benchmark: makes its own objects and measures peltrax side by side with what a user would
# use instead, MinGW's objcopy (the section's bytes only, no table) and cp (a floor for a
# process that reads and writes that many bytes). Prints one table, then the targets on the
# largest object, and fails when one of them does not hold. Not a test: timing is the machine's.
#   bash bench/run.sh [runs]        (hyperfine runs per command, 100 unless given)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
require_packages g++ cmake make hyperfine valgrind time binutils-mingw-w64-i686 libgtest-dev

runs=${1:-100}
cmake --preset native >/dev/null
cmake --build --preset native --target peltrax peltrax_dynamic bench_make_input >/dev/null
work=build/bench
rm -rf "$work" && mkdir -p "$work"
make_input=build/native/tests/bench_make_input
$make_input "$work/small.obj" small
$make_input "$work/quarter.obj" 500000 16383
$make_input "$work/half.obj" 1000000 32767
$make_input "$work/full.obj" 2000000 65535

command_for() {  # tool input
    case $1 in
        peltrax) echo "build/native/peltrax $2 $work/out.bin $work/out.rel" ;;
        objcopy) echo "i686-w64-mingw32-objcopy -O binary -j .flat $2 $work/out.bin" ;;
        cp) echo "cp $2 $work/copy.obj" ;;
    esac
}

median_ms() {  # command
    hyperfine -N --warmup 10 --runs "$runs" --export-csv "$work/time.csv" "$1" >/dev/null 2>&1
    awk -F, 'NR == 2 { printf "%.3f", $4 * 1000 }' "$work/time.csv"
}

instructions() {  # command: the whole process's instruction count, from callgrind
    # shellcheck disable=SC2086
    valgrind --tool=callgrind --callgrind-out-file=/dev/null $1 2>&1 >/dev/null |
        awk '/Collected :/ { print $4 }'
}

peak_kib() {  # command
    # shellcheck disable=SC2086
    /usr/bin/time -f %M $1 2>&1 >/dev/null | tail -n 1
}

heap_allocations() {  # command
    # valgrind counts only what a shared allocator does, so peltrax is counted in its dynamically
    # linked twin, the same objects.
    # shellcheck disable=SC2086
    valgrind ${1/build\/native\/peltrax /build/native/peltrax_dynamic } 2>&1 >/dev/null |
        awk '/total heap usage:/ { gsub(",", "", $5); print $5 }'
}

declare -A time instr rss heap
for input in small quarter half full; do
    for tool in peltrax objcopy cp; do
        command=$(command_for $tool "$work/$input.obj")
        time[$input.$tool]=$(median_ms "$command")
        instr[$input.$tool]=$(instructions "$command")
        rss[$input.$tool]=$(peak_kib "$command")
        heap[$input.$tool]=$(heap_allocations "$command")
    done
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores, $(uname -sr)"
echo "peltrax: build/native/peltrax, $(stat -c %s build/native/peltrax) bytes, $(file -b build/native/peltrax | grep -o 'statically linked\|dynamically linked'); $runs runs per median"
echo
printf '| %-7s | %-9s | %-7s | %-9s | %-13s | %-9s | %-5s | %-14s | %-13s |\n' \
    input bytes command "median ms" instructions "peak RSS KiB" "heap" "time ÷ objcopy, ÷ cp" "instr ÷ objcopy"
printf '|---|---|---|---|---|---|---|---|---|\n'
for input in small quarter half full; do
    bytes=$(stat -c %s "$work/$input.obj")
    for tool in peltrax objcopy cp; do
        k=$input.$tool
        printf '| %-7s | %-9s | %-7s | %9s | %13s | %9s | %5s | %6s, %6s | %13s |\n' \
            "$input" "$bytes" "$tool" "${time[$k]}" "${instr[$k]}" "${rss[$k]}" "${heap[$k]}" \
            "$(ratio "${time[$k]}" "${time[$input.objcopy]}")" "$(ratio "${time[$k]}" "${time[$input.cp]}")" \
            "$(ratio "${instr[$k]}" "${instr[$input.objcopy]}")"
    done
done

echo
status=0
check() {  # description, awk condition
    if awk "BEGIN { exit !($2) }"; then echo "holds: $1"; else echo "FAILS: $1"; status=1; fi
}
full_bytes=$(stat -c %s "$work/full.obj")
check "instructions at most 0.15 of objcopy's (${instr[full.peltrax]} vs ${instr[full.objcopy]})" \
    "${instr[full.peltrax]} <= 0.15 * ${instr[full.objcopy]}"
check "median wall time no more than cp's (${time[full.peltrax]} ms vs ${time[full.cp]} ms)" \
    "${time[full.peltrax]} <= ${time[full.cp]}"
check "peak resident memory within 4 MiB of the input (${rss[full.peltrax]} KiB for $full_bytes bytes)" \
    "${rss[full.peltrax]} * 1024 <= $full_bytes + 4 * 1048576"
check "no heap allocation (${heap[full.peltrax]})" "${heap[full.peltrax]} == 0"
# Linear: the instructions beyond the small run's grow with the size (within 10 %).
check "cost linear in size: quarter, half, full add $(ratio $(( ${instr[half.peltrax]} - ${instr[small.peltrax]} )) $(( ${instr[quarter.peltrax]} - ${instr[small.peltrax]} ))) and $(ratio $(( ${instr[full.peltrax]} - ${instr[small.peltrax]} )) $(( ${instr[quarter.peltrax]} - ${instr[small.peltrax]} ))) times the quarter's" \
    "$(( ${instr[full.peltrax]} - ${instr[small.peltrax]} )) <= 4.4 * $(( ${instr[quarter.peltrax]} - ${instr[small.peltrax]} )) && $(( ${instr[full.peltrax]} - ${instr[small.peltrax]} )) >= 3.6 * $(( ${instr[quarter.peltrax]} - ${instr[small.peltrax]} ))"
exit $status
