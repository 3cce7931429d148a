#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Converted images really run where they are placed: each NAME.obj of the folder that has a
# NAME.expected is converted by both programs (the outputs must be the same bytes), and each
# conversion is placed by the host (host_api.h) at several addresses under Wine and run there.
# Every address must give the transcript NAME.expected.
#
# Each C_OBJECT after the fold programs (objects of the C blob, examples/c, merged into .flat:
# COFF objects, and ELF ones, which the fold makes COFF objects of) is folded by both fold
# programs first (the folded objects must be the same bytes), then converted
# and run the same way, and must print what the assembly blob prints: tables.expected.
# With the fold programs, each C source of c/ is built, merged, folded and run too, and must
# print its own NAME.expected.
#   run.sh FOLDER HOST RUNNER NATIVE_PROGRAM WINDOWS_PROGRAM [NATIVE_FOLD WINDOWS_FOLD C_OBJECT...]
set -euo pipefail
folder=$1 host=$2 runner=$3 native=$4 windows=$5
native_fold=${6:-} windows_fold=${7:-}
c_objects=("${@:8}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

# Where the images go: a region the system picks; offsets into such regions, none of them
# 64 KiB-aligned (the last puts the image across a 64 KiB line); and one fixed address. Each
# image is placed only at those that are multiples of its section's alignment.
# Two more are multiples of 64, for sections that compilers align to 32 bytes.
addresses=(system system+0x1010 system+0x2004 system+0xfff0 0x20001010 system+0x3040 0x20002040)

# The alignment the object's .flat section asks for, in bytes: objdump shows it as 2**N.
alignment_of() {
    local exponent
    exponent=$(i686-w64-mingw32-objdump -h "$1" | awk '$2 == ".flat" { sub(/^2\*\*/, "", $7); print $7 }')
    [ -n "$exponent" ] || fail "$1: objdump shows no .flat section"
    echo $((1 << exponent))
}

# The offset an address asks for within a 64 KiB region, and its whole value when fixed.
offset_of() {
    case $1 in
    system) echo 0 ;;
    system+*) echo $(( ${1#system+} )) ;;
    *) echo $(( $1 )) ;;
    esac
}

# Runs the program (after its runner, if any) on a copy of the object: OUT.bin and OUT.rel.
convert() {
    local object=$1 out=$2
    shift 2
    cp "$object" "$work/in.obj"
    set +e
    (cd "$work" && "$@" in.obj "$out.bin" "$out.rel" >"$work/stdout" 2>"$work/stderr")
    local status=$?
    set -e
    [ "$status" -eq 0 ] && [ ! -s "$work/stdout" ] && [ ! -s "$work/stderr" ] ||
        fail "$object: $* gave status $status: $(cat "$work/stdout" "$work/stderr")"
}

# Runs the host under Wine in the work folder; sets status, and leaves its output in
# host.out and host.err.
run_host() {
    set +e
    (cd "$work" && "$runner" "$host" "$@" >"$work/host.out" 2>"$work/host.err")
    status=$?
    set -e
}

# Converts the object with both programs and runs each conversion at every address that suits
# its alignment: each must print the transcript EXPECTED.
run_image() {
    local name=$1 object=$2 expected=$3
    alignment=$(alignment_of "$object")

    convert "$object" native "$native"
    convert "$object" windows "$runner" "$windows"
    cmp "$work/native.bin" "$work/windows.bin" || fail "$name: the two programs' images differ"
    cmp "$work/native.rel" "$work/windows.rel" || fail "$name: the two programs' tables differ"

    placed=()
    for address in "${addresses[@]}"; do
        if [ $(( $(offset_of "$address") % alignment )) -eq 0 ]; then
            placed+=("$address")
        fi
    done
    [ "${#placed[@]}" -ge 3 ] || fail "$name: only ${#placed[@]} addresses suit its alignment $alignment"

    for conversion in native windows; do
        run_host "$conversion.bin" "$conversion.rel" "$alignment" "${placed[@]}"
        [ "$status" -eq 0 ] && [ ! -s "$work/host.err" ] ||
            fail "$name ($conversion): the host gave status $status: $(cat "$work/host.out" "$work/host.err")"
        # One transcript per address, each after a line "== ADDRESS at 0xXXXXXXXX".
        rm -f "$work"/transcript.* "$work"/header.*
        awk -v dir="$work" '/^== / { n++; print > (dir "/header." n); next }
            { print > (dir "/transcript." n) }' "$work/host.out"
        for i in "${!placed[@]}"; do
            address=${placed[$i]}
            header=$(cat "$work/header.$((i + 1))" 2>/dev/null) || fail "$name ($conversion): no run at $address"
            [ "${header% at *}" = "== $address" ] || fail "$name ($conversion): run $((i + 1)) is \"$header\", not at $address"
            at=$(( ${header##* at } ))
            offset=$(offset_of "$address")
            case $address in
            system*) [ $(( at & 0xFFFF )) -eq $(( offset & 0xFFFF )) ] ;;
            *) [ "$at" -eq "$offset" ] ;;
            esac || fail "$name ($conversion): \"$header\" is not where $address asks"
            [ $(( at % alignment )) -eq 0 ] || fail "$name ($conversion): \"$header\" is misaligned"
            diff -u "$expected" "$work/transcript.$((i + 1))" ||
                fail "$name ($conversion): the run at $address printed otherwise"
        done
        [ ! -e "$work/header.$(( ${#placed[@]} + 1 ))" ] || fail "$name ($conversion): more runs than addresses"
    done
    echo "ok $name: converted the same by both programs, ran alike at ${placed[*]} (alignment $alignment)"
}

count=0
for expected in "$folder"/*.expected; do
    name=$(basename "$expected" .expected)
    object=$folder/$name.obj
    [ -f "$object" ] || fail "$expected has no $name.obj beside it"
    run_image "$name" "$object" "$expected"
    count=$((count + 1))
done
[ "$count" -ge 2 ] || fail "only $count images in $folder"

# The aligned image needs its alignment: the host refuses an address 8 bytes off a multiple of
# 16, and where the host is told 8, the aligned SSE access faults there.
object=$folder/aligned.obj
[ "$(alignment_of "$object")" -eq 16 ] || fail "aligned.obj does not ask for 16 bytes"
convert "$object" native "$native"
run_host native.bin native.rel 16 system+0x1008
[ "$status" -eq 2 ] && [ ! -s "$work/host.out" ] && grep -q 'not a multiple' "$work/host.err" ||
    fail "the host ran the aligned image 8 bytes off: status $status, $(cat "$work/host.out" "$work/host.err")"
run_host native.bin native.rel 8 system+0x1008
[ "$status" -eq 3 ] && grep -qx 'fault 0xc0000005 at 0x[0-9a-f]*' "$work/host.out" ||
    fail "the aligned image ran 8 bytes off: status $status, $(cat "$work/host.out" "$work/host.err")"
echo "ok aligned: refused 8 bytes off a multiple of 16; placed there anyway, movaps faults"

# The C blob, folded by both fold programs, runs as the assembly blob does.
[ -z "$native_fold" ] || [ "${#c_objects[@]}" -ge 1 ] || fail "fold programs but no C objects"
for object in "${c_objects[@]}"; do
    # The C blob through the ELF path (NAME.o, folded from ELF) or the COFF one (NAME.obj).
    case $object in
    *.o) name=elf-$(basename "$object" .o) ;;
    *) name=c-$(basename "$object" .obj) ;;
    esac
    cp "$object" "$work/c.obj"
    (cd "$work" && "$native_fold" c.obj native-folded.obj >/dev/null) ||
        fail "$object: the native fold refused it"
    (cd "$work" && "$runner" "$windows_fold" c.obj windows-folded.obj >/dev/null) ||
        fail "$object: the Windows fold refused it"
    cmp "$work/native-folded.obj" "$work/windows-folded.obj" ||
        fail "$object: the two fold programs' objects differ"
    cp "$work/native-folded.obj" "$work/$name.obj"
    run_image "$name" "$work/$name.obj" "$folder/tables.expected"
done

# Each C source of the folder c/ runs as its transcript says (NAME.c, NAME.expected): built with
# MinGW GCC, merged into .flat with recipes/flat.ld, folded by both fold programs (the folded
# objects must be the same bytes), converted and placed as above.
recipes=$(cd "$(dirname "$0")/../../recipes" && pwd)
host_api=$(cd "$(dirname "$0")/../../examples/host" && pwd)
if [ -n "$native_fold" ]; then
    for source in "$folder"/c/*.c; do
        name=c-$(basename "$source" .c)
        i686-w64-mingw32-gcc -O2 -ffreestanding -fno-asynchronous-unwind-tables -I "$host_api" \
            -c "$source" -o "$work/$name.o"
        i686-w64-mingw32-ld -r -T "$recipes/flat.ld" -o "$work/c.obj" "$work/$name.o"
        (cd "$work" && "$native_fold" c.obj native-folded.obj >/dev/null) ||
            fail "$source: the native fold refused it"
        (cd "$work" && "$runner" "$windows_fold" c.obj windows-folded.obj >/dev/null) ||
            fail "$source: the Windows fold refused it"
        cmp "$work/native-folded.obj" "$work/windows-folded.obj" ||
            fail "$source: the two fold programs' objects differ"
        cp "$work/native-folded.obj" "$work/$name.obj"
        run_image "$name" "$work/$name.obj" "${source%.c}.expected"
    done
fi
