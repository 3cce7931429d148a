#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The benchmark: measures the programs against the floor (bench/floor.c: the converter's
# work and nothing else, without a C library), with MinGW's objcopy (the section's bytes only, no
# table) and cp (a process that reads and writes that many bytes) beside them. Prints one table
# per input, then the targets, and fails when one of them does not hold. Not a test: timing is
# the machine's. bench/README.md says what each column is and holds the figures of a run.
#   bash bench/run.sh [rounds]      (interleaved rounds, 300 unless given)
# PELTRAX_BENCH_PROGRAMS=DIR measures the programs of another build folder (an older build, say)
# with this benchmark's floor and inputs.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
require_packages g++ cmake make valgrind strace time binutils-mingw-w64-i686 libgtest-dev \
    musl-tools

rounds=${1:-300}
cmake --preset native >/dev/null
cmake --build --preset native --target peltrax peltrax64 peltrax-check peltrax-fold peltrax_dynamic \
    peltrax-check_dynamic peltrax-fold_dynamic bench_make_input bench_floor bench_floor_calls \
    bench_rounds \
    >/dev/null
programs=${PELTRAX_BENCH_PROGRAMS:-build/native}
work=build/bench
rm -rf "$work" && mkdir -p "$work"
tools=build/native/tests/support
# The inputs: a blob of the size a build makes by the hundred, a mid-sized one, the largest
# object with as many relocations as an assembler writes in the plain count (65,534; it takes the
# overflow form at 65,535), and the largest with 1.9 MB of section data. Two more of the largest
# size, with a quarter and a half of the relocations, only for the instruction counts that show
# whether a program's cost grows linearly with them.
inputs=(small mid relocs data)
declare -A input_size input_relocations
set_input() {  # name size relocations
    input_size[$1]=$2
    input_relocations[$1]=$3
    $tools/bench_make_input "$work/$1.obj" "$2" "$3"
    # The same object for peltrax64: AMD64's machine and ADDR64 fields.
    $tools/bench_make_input "$work/$1.64.obj" "$2" "$3" amd64
}
set_input small 3072 50
set_input mid 204800 6000
set_input relocs 2000000 65534
set_input data 2000000 9000
set_input quarter 2000000 16383
set_input half 2000000 32767

commands=(floor contract peltrax peltrax64 check fold objcopy cp)
objcopy=$(command -v i686-w64-mingw32-objcopy)
command_for() {  # tool input
    local in=$work/$2.obj
    case $1 in
        floor) echo "$tools/bench_floor $in $work/floor.bin $work/floor.rel" ;;
        contract) echo "$tools/bench_floor_calls $in $work/contract.bin $work/contract.rel" ;;
        peltrax) echo "$programs/peltrax $in $work/out.bin $work/out.rel" ;;
        peltrax64) echo "$programs/peltrax64 $work/$2.64.obj $work/out64.bin $work/out64.rel" ;;
        check) echo "$programs/peltrax-check $in" ;;
        fold) echo "$programs/peltrax-fold $in $work/folded.obj" ;;
        objcopy) echo "$objcopy -O binary -j .flat $in $work/objcopy.bin" ;;
        cp) echo "$(command -v cp) $in $work/copy.obj" ;;
    esac
}

instructions() {  # command: the whole process's user-mode instructions, from callgrind
    # shellcheck disable=SC2086
    valgrind --tool=callgrind --callgrind-out-file=/dev/null $1 2>&1 >/dev/null |
        awk '/Collected :/ { print $4 }'
}

system_calls() {  # command: every system call of the process, execve included
    # shellcheck disable=SC2086
    strace -f -c -o "$work/strace.txt" $1 >/dev/null 2>&1 || true
    awk '$NF == "total" { print $4 }' "$work/strace.txt"
}

heap_allocations() {  # command
    # valgrind counts only what a shared allocator does, so each program is counted in its
    # dynamically linked twin, the same objects.
    local command=$1
    command=${command/\/peltrax /\/peltrax_dynamic }
    command=${command/\/peltrax-check /\/peltrax-check_dynamic }
    command=${command/\/peltrax-fold /\/peltrax-fold_dynamic }
    # shellcheck disable=SC2086
    valgrind --soname-synonyms=somalloc='*' $command 2>&1 >/dev/null |
        awk '/total heap usage:/ { gsub(",", "", $5); print $5 }'
}

declare -A instr calls wall ratio faults rss heap
for input in "${inputs[@]}" quarter half; do
    for tool in peltrax peltrax64 check fold; do
        instr[$input.$tool]=$(instructions "$(command_for $tool $input)")
    done
done
for input in "${inputs[@]}"; do
    for tool in floor contract objcopy cp; do
        instr[$input.$tool]=$(instructions "$(command_for $tool $input)")
    done
    args=()
    for tool in "${commands[@]}"; do
        calls[$input.$tool]=$(system_calls "$(command_for $tool $input)")
        args+=("$tool=$(command_for $tool $input)")
    done
    for tool in peltrax check fold; do
        heap[$input.$tool]=$(heap_allocations "$(command_for $tool $input)")
    done
    while read -r tool microseconds r f k; do
        wall[$input.$tool]=$microseconds
        ratio[$input.$tool]=$r
        faults[$input.$tool]=$f
        rss[$input.$tool]=$k
    done < <($tools/bench_rounds "$rounds" 20 "${args[@]}")
    # The floors do the converter's work: their outputs are peltrax's, byte for byte.
    $programs/peltrax "$work/$input.obj" "$work/out.bin" "$work/out.rel" || true
    for floor in bench_floor bench_floor_calls; do
        $tools/$floor "$work/$input.obj" "$work/floor.bin" "$work/floor.rel" || true
        cmp -s "$work/floor.bin" "$work/out.bin" && cmp -s "$work/floor.rel" "$work/out.rel" || {
            echo "$floor's outputs differ from peltrax's on $input"
            exit 1
        }
    done
done

describe() {  # program
    local kind
    kind=$(file -b "$1" | grep -o 'statically linked\|dynamically linked\|static-pie linked')
    echo "$(stat -c %s "$1") bytes, $kind"
}
echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores, $(uname -sr)"
echo "programs: $programs; peltrax $(describe "$programs/peltrax");" \
    "floor $(describe $tools/bench_floor)"
echo "$rounds interleaved rounds per input; the wall ratio is the median of the per-round ratios"
ratio_of() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
for input in "${inputs[@]}"; do
    echo
    echo "$input: ${input_size[$input]} bytes, ${input_relocations[$input]} relocations"
    printf '| %-8s | %12s | %8s | %9s | %8s | %6s | %6s | %8s | %4s |\n' command instructions \
        "÷ floor" "wall µs" "÷ floor" calls faults "RSS KiB" heap
    printf '|---|---:|---:|---:|---:|---:|---:|---:|---:|\n'
    for tool in "${commands[@]}"; do
        k=$input.$tool
        printf '| %-8s | %12s | %8s | %9s | %8s | %6s | %6s | %8s | %4s |\n' "$tool" \
            "${instr[$k]}" "$(ratio_of "${instr[$k]}" "${instr[$input.floor]}")" "${wall[$k]}" \
            "${ratio[$k]}" "${calls[$k]}" "${faults[$k]}" "${rss[$k]}" "${heap[$k]:--}"
    done
done

echo
# Not a target: how much of the converter's time past the floor's is the system calls of its
# contract (the floor making them too) and how much its own code and start.
for input in "${inputs[@]}"; do
    echo "$input: the floor making the converter's system calls (contract) takes" \
        "${ratio[$input.contract]} of the floor's time; peltrax takes" \
        "$(ratio_of "${ratio[$input.peltrax]}" "${ratio[$input.contract]}") of that floor's"
done

echo
status=0
check() {  # description, awk condition
    if awk "BEGIN { exit !($2) }"; then echo "holds: $1"; else echo "FAILS: $1"; status=1; fi
}
for input in "${inputs[@]}"; do
    check "$input: peltrax's wall time at most 1.10 of the floor's (${ratio[$input.peltrax]})" \
        "${ratio[$input.peltrax]} <= 1.10"
done
check "small: peltrax at most 8,000 instructions (${instr[small.peltrax]})" \
    "${instr[small.peltrax]} <= 8000"
for input in mid relocs data; do
    r=$(ratio_of "${instr[$input.peltrax]}" "${instr[$input.floor]}")
    check "$input: peltrax's instructions at most 1.10 of the floor's ($r)" \
        "${instr[$input.peltrax]} <= 1.10 * ${instr[$input.floor]}"
done
# peltrax64 is peltrax's run over the AMD64 entry: on the same object, the same work. Its name
# and its paths are longer (peltrax64, NAME.64.obj, out64.*), which a small run shows: every
# character of the command line is split and composed, and each path is opened.
for input in "${inputs[@]}"; do
    r=$(ratio_of "${instr[$input.peltrax64]}" "${instr[$input.peltrax]}")
    check "$input: peltrax64 at most 1.06 times peltrax's instructions on the same object ($r)" \
        "${instr[$input.peltrax64]} <= 1.06 * ${instr[$input.peltrax]}"
done
for tool in check fold; do
    for input in "${inputs[@]}"; do
        r=$(ratio_of "${instr[$input.$tool]}" "${instr[$input.peltrax]}")
        check "$input: peltrax-$tool at most 2 times peltrax's instructions ($r)" \
            "${instr[$input.$tool]} <= 2 * ${instr[$input.peltrax]}"
    done
    # Linear in the relocation count: on objects of the same size with N, 2N and 4N of them,
    # the step from N to 4N is three times the step from N to 2N, within 3 %, which a cost of
    # n log n does not keep (bench/README.md).
    q=${instr[quarter.$tool]} h=${instr[half.$tool]} f=${instr[relocs.$tool]}
    r=$(ratio_of $((f - q)) $((h - q)))
    check "peltrax-$tool linear: 16,383 to 65,534 relocations adds $r times the step to 32,767" \
        "$((f - q)) <= 3.09 * $((h - q)) && $((f - q)) >= 2.91 * $((h - q))"
done
for tool in peltrax check fold; do
    for input in "${inputs[@]}"; do
        k=$input.$tool
        check "$input: $tool, no heap (${heap[$k]}), within 4 MiB of the input (${rss[$k]} KiB)" \
            "${heap[$k]} == 0 && ${rss[$k]} * 1024 <= ${input_size[$input]} + 4 * 1048576"
    done
done
exit $status
