#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A native program built over platform/linux returns from a signal handler through a restorer
# that debuggers and unwinders know for the rt_sigreturn trampoline, so that a backtrace taken in
# a handler steps out of it into the code the signal interrupted.
#   signal_frame.sh --bytes PROGRAM            the restorer's bytes are the ones unwinders match
#   signal_frame.sh --backtrace FOLD OBJECT    GDB's backtrace from the fold's break handler
# The backtrace is taken on the program as built, where GDB knows the restorer by its name, and
# on a stripped copy, where it knows it by its bytes alone, as libgcc's unwinder always does.
# Nothing waits on a clock: the signal is delivered by GDB at a fixed point of the run.
set -eu
mode=$1
# GDB runs the program from a folder of its own.
program=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
failed=0
fail() {
    echo "$*"
    failed=1
}

# An address of a symbol of the program, from its symbol table.
address_of() {
    nm "$program" | awk -v name="$1" '$3 == name { print "0x" $1; exit }'
}

case $mode in
--bytes)
    # GDB (amd64_linux_sigtramp_code) and libgcc (x86_64_fallback_frame_state) both match
    # "movq $15, %rax; syscall" in this seven-byte encoding of the move; the five-byte
    # "movl $15, %eax" does the same work and is recognised by neither.
    restorer=$(address_of __restore_rt)
    [ -n "$restorer" ] || { echo "$program: no __restore_rt"; exit 1; }
    bytes=$(objdump -d --start-address="$restorer" --stop-address=$((restorer + 9)) "$program" |
        awk -F'\t' '/^ *[0-9a-f]+:\t/ { printf "%s", $2 }' | tr -s ' ' | sed 's/ $//')
    expected="48 c7 c0 0f 00 00 00 0f 05"
    [ "$bytes" = "$expected" ] ||
        fail "$program: the restorer at $restorer is \"$bytes\", not \"$expected\""
    [ "$failed" -eq 0 ] && echo "$program: the restorer at $restorer is $bytes"
    ;;
--backtrace)
    object=$3
    if ! command -v gdb >/dev/null; then
        echo "gdb is not installed (apt-get install gdb)"
        [ "${CI:-}" = true ] && exit 1
        exit 77
    fi
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    cp "$object" "$work/in.obj"
    strip -o "$work/stripped" "$program"
    # The fold sets its break handler just before it creates its file written aside; the
    # signal is delivered as SetConsoleCtrlHandler returns, and the backtrace is taken in
    # raise, which the platform's handler calls once the fold's routine has declined the event.
    install=$(address_of SetConsoleCtrlHandler)
    raise=$(address_of raise)
    [ -n "$install" ] && [ -n "$raise" ] ||
        { echo "$program: no SetConsoleCtrlHandler or raise"; exit 1; }
    for copy in "$program" "$work/stripped"; do
        # No debuginfod: the test reaches for nothing outside the machine.
        (cd "$work" && DEBUGINFOD_URLS= gdb -nx -batch \
            -ex 'set pagination off' -ex 'set confirm off' -ex 'set startup-with-shell off' \
            -ex "tbreak *$install" -ex run \
            -ex 'tbreak *(*(void **)$rsp)' -ex continue \
            -ex 'printf "interrupted at %#lx\n", $pc' \
            -ex "break *$raise" -ex 'signal SIGINT' -ex bt \
            --args "$copy" in.obj out.obj) >"$work/gdb.out" 2>&1 || true
        name=$(basename "$copy")
        interrupted=$(sed -n 's/^interrupted at \(0x[0-9a-f]*\)$/\1/p' "$work/gdb.out")
        # The frame after the signal frame is the interrupted code, at the very instruction the
        # signal came to.
        resumed=$(awk '/^#[0-9]+ +<signal handler called>/ { found = 1; next }
                       found { print $2; exit }' "$work/gdb.out")
        if [ -z "$interrupted" ]; then
            fail "$name: GDB did not reach the fold's break handler:"
            cat "$work/gdb.out"
        elif [ -z "$resumed" ]; then
            fail "$name: the backtrace does not step out of the handler:"
            sed -n '/^#[0-9]/p' "$work/gdb.out"
        elif [ $((resumed)) -ne $((interrupted)) ]; then
            fail "$name: the frame after the handler is at $resumed, not at $interrupted:"
            sed -n '/^#[0-9]/p' "$work/gdb.out"
        elif [ "$copy" = "$program" ] &&
            ! sed -n '/<signal handler called>/,$p' "$work/gdb.out" | grep -q ' in main '; then
            fail "$name: the backtrace does not reach main:"
            sed -n '/^#[0-9]/p' "$work/gdb.out"
        else
            echo "$name: the backtrace from the break handler steps out to $interrupted"
        fi
    done
    ;;
*)
    echo "usage: signal_frame.sh --bytes PROGRAM | --backtrace FOLD OBJECT"
    exit 2
    ;;
esac
exit "$failed"
