#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A shell script compares a message as doc/usage.md shows: with the carriage return taken off,
# which it needs, since every message ends with a carriage return and a line feed.
#   messages.sh COMMAND...   (the program, after its runner if any)
# Without pipefail, as a plain sh script runs the lines: the pipeline's status is tr's, and the
# program's status 1 for the warning does not end the script.
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf 'section .flat code align=4\n        dd 0\n' >boot.asm
nasm -f win32 -o boot.obj boot.asm
command=("$@")
peltrax() { "${command[@]}" "$@"; }  # so that the page's lines run as they stand

said=$(
message=$(peltrax boot.obj boot.bin boot.rel | tr -d '\r')
if [ "$message" = "Warning no 2CUT found" ]; then echo "boot.asm has no 2CUT marker"; fi
)
[ "$said" = "boot.asm has no 2CUT marker" ]
# Without tr the text holds the carriage return, and the comparison would fail.
[ "$(peltrax boot.obj boot.bin boot.rel || true)" = $'Warning no 2CUT found\r' ]
echo "$said"
